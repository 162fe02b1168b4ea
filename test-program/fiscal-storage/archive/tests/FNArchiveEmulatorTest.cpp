// "Архив ФН" through the driver's serial link to the emulator program on a pseudo-terminal: the
// archive exported, the notifications exported and confirmed, and a second export that finds none.
#include "DeviceState.h"
#include "EmulatorProcess.h"
#include "FNStorage.h"
#include "FileUtils.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "VirtualRegister.h"
#include "fmuFNArchive.h"

#include <QSpinBox>

#include <cstdlib>
#include <filesystem>

namespace quorbin::testing {
namespace {

constexpr int kCom = 9;

QString U(const char* text) { return QString::fromUtf8(text); }

class ArchiveEmulatorTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        const std::string stateDir = dir_ / "emulator";
        std::filesystem::create_directories(stateDir);
        // The register's state file, seeded before the program takes it.
        emu::VirtualRegister seed(stateDir + "/arc.db");
        seed.Update([&](emu::DeviceState& s) {
            for (int n = 1; n <= 2; ++n) {
                emu::FNDocument d;
                d.type = emu::kFNReceipt;
                d.number = n;
                d.sign = 500u + static_cast<std::uint32_t>(n);
                emu::StoreFNDocument(s, d);
            }
            for (int n = 3; n <= 4; ++n) {
                const std::string notice = emu::MakeFNNotification(n, 1200);
                emu::AddFNNotification(s, n, notice);
                notices += notice;
            }
        });
        UseVirtualRegister();
        emulator = std::make_unique<emu::EmulatorProcess>(std::vector<std::string>{"--name", "arc", "--state-dir", stateDir});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        Driver().setComNumber(kCom);
        // A loaded test run keeps the emulator program waiting for its disk: it may answer later
        // than the 100 ms a byte a device is given.
        Driver().setTimeout(2000);
    }
    void TearDown() override
    {
        page.reset();
        FreeDriver();
        emulator.reset();
        PageTest::TearDown();
    }
    std::string File(const char* name) const { return common::ReadFileData(dir_ / name); }
    QString Path(const char* name) const { return QString::fromStdString(dir_ / name); }

    std::unique_ptr<emu::EmulatorProcess> emulator;
    std::string notices;
};

TEST_F(ArchiveEmulatorTest, ArchiveAndNotificationsOverTheSerialLink)
{
    Open<TfmFNArchive>();
    Find<QSpinBox>("seLastDocumentNumber")->setValue(2);
    dialogs.fileNames = {Path("arc")};
    dialogs.filterIndexes = {0};
    Click("btnReadFNArchive");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Файл успешно сохранен"));
    const std::string crpt = File("arc.crpt");
    ASSERT_GE(crpt.size(), 25u);
    EXPECT_EQ(crpt.substr(0, 4), "LFNA");
    EXPECT_EQ(static_cast<std::uint8_t>(crpt[21]), 2);

    dialogs.messages.clear();
    dialogs.fileNames = {Path("notices")};
    Click("btnSaveNotifications");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Файл успешно сохранен"));
    const std::string file = File("notices.report");
    ASSERT_EQ(file.size(), 375 + notices.size());
    EXPECT_EQ(file.substr(375), notices);

    // Confirmed, so a second export finds none.
    dialogs.messages.clear();
    dialogs.fileNames = {Path("again")};
    Click("btnSaveNotifications");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Нет ни одного уведомления"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "again.report"));
}

} // namespace
} // namespace quorbin::testing

// "Дамп" and "НИ" through the driver's serial link to the emulator program on a pseudo-terminal:
// a dump of a few hundred blocks downloaded on the worker, saved, and compared with the register's
// memory image; a fiscalization that the register keeps in its state file.
#include "DumpImage.h"
#include "EmulatorPageFixture.h"
#include "FileUtils.h"
#include "fmuReadDump.h"
#include "fmuTaxOfficer.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace quorbin::testing {
namespace {

constexpr int kProgramMemory = 6; // 400 blocks

class FiscalMemoryEmulatorTest : public EmulatorPageTest {
protected:
    void SetUp() override
    {
        EmulatorPageTest::SetUp();
        StartEmulator("fm");
    }
};

TEST_F(FiscalMemoryEmulatorTest, ADumpDownloadedAndSavedIsTheRegistersMemory)
{
    TfmReadDump& p = Open<TfmReadDump>();
    Find<QComboBox>("cbDeviceCode")->setCurrentIndex(kProgramMemory);
    Click("btnStart");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    QTRY_VERIFY_WITH_TIMEOUT(!p.Downloading(), 120000);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
    const std::string image = emu::DumpImage(kProgramMemory);
    ASSERT_EQ(image.size(), 400 * emu::kDumpBlockSize);
    EXPECT_EQ(p.Dump().toStdString(), image);
    const std::string file = std::string(dir_ / "program.bin");
    dialogs.fileNames = {QString::fromStdString(file)};
    Click("btnSaveDump");
    EXPECT_EQ(common::ReadFileData(file), image);
}

TEST_F(FiscalMemoryEmulatorTest, AFiscalizationStaysInTheRegistersState)
{
    Open<TfmTaxOfficer>();
    Driver().setPassword(0); // the model's tax inspector password
    dialogs.answers = {QMessageBox::Yes, QMessageBox::Yes};
    Find<QLineEdit>("edtNewPasswordTI")->setText(QStringLiteral("123"));
    Find<QLineEdit>("edtRNM")->setText(QStringLiteral("0000012345"));
    Find<QLineEdit>("edtINN")->setText(QStringLiteral("7700000000"));
    Click("btnFiscalization");
    ASSERT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_EQ(Find<QLineEdit>("edtFreeRegistration")->text().toStdString(), "15");
    const emu::DeviceState state = State();
    EXPECT_EQ(state.inn, "7700000000");
    ASSERT_TRUE(state.values.count("fm.fiscalized"));
    EXPECT_EQ(std::get<bool>(state.values.at("fm.fiscalized")), true);
    EXPECT_EQ(std::get<vontel::Integer>(state.values.at("fm.taxPassword")), 123);
    // The parameters read back with the new password.
    Driver().setPassword(123);
    Driver().setEnteredTaxPassword(123);
    Find<QLineEdit>("edtRNM")->clear();
    Click("btnGetFiscalizationParameters");
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_EQ(Find<QLineEdit>("edtRNM")->text().toStdString(), "0000012345");
}

} // namespace
} // namespace quorbin::testing

// "Тестовые чеки" end to end: the page's driver object works through Halvex's TCP listener with the
// emulator program on a pseudo-terminal behind it. The run holds the port lock, so a second client
// is refused the lock until the run ends, and the register then holds the 50 receipts.
#include "EmulatorProcess.h"
#include "FileUtils.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "TCPServer.h"
#include "fmuTestMultiReceipt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace quorbin::testing {
namespace {

constexpr int kCom = 7;
constexpr int kReceipts = 50;

class LoadTestThroughServer : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        UseVirtualRegister();
        emulator = std::make_unique<emu::EmulatorProcess>(std::vector<std::string>{"--state-dir", dir_ / "emulator"});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        server.SetPort(0);
        server.SetEnabled(true);
        ASSERT_TRUE(server.Update());
    }
    void TearDown() override
    {
        page.reset();
        FreeDriver();
        server.SetEnabled(false);
        server.Update();
        emulator.reset();
        PageTest::TearDown();
    }

    void Connect(vontel::Vontel& drv)
    {
        drv.setComputerName(QStringLiteral("127.0.0.1:%1").arg(server.ActivePort()).toStdU16String());
        drv.setComNumber(kCom);
        drv.setTimeout(2000);
        ASSERT_EQ(drv.ServerConnect(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
    }
    vontel::Integer Documents(vontel::Vontel& drv)
    {
        EXPECT_EQ(drv.GetECRStatus(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
        return drv.OpenDocumentNumber();
    }
    // The receipts' totals on the register's tape.
    int TotalsOnTape()
    {
        int totals = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "emulator")) {
            if (entry.path().extension() != ".tape") continue;
            std::istringstream lines(common::ReadFileData(entry.path().string()));
            for (std::string line; std::getline(lines, line);) totals += line.rfind("ИТОГ ", 0) == 0;
        }
        return totals;
    }

    std::unique_ptr<emu::EmulatorProcess> emulator;
    halvex::TTCPServer server;
};

TEST_F(LoadTestThroughServer, FiftyReceiptsUnderThePortLock)
{
    auto& p = Open<TfmTestMultiReceipt>();
    p.SetSeed(26);
    Find<QComboBox>("cbDepartment")->setCurrentIndex(1);
    Find<QSpinBox>("seReceiptCount")->setValue(kReceipts);
    Find<QSpinBox>("seOperationCount")->setValue(2);
    Find<QComboBox>("cbTaxApplyType")->setCurrentIndex(2);
    Find<QComboBox>("cbTax")->setCurrentIndex(1);
    Connect(Driver());
    vontel::Vontel other;
    Connect(other);
    const vontel::Integer before = Documents(other);

    int refused = 0;
    p.SetOnReceipt([&](const TReceiptTestState& state) {
        if (state.RecCount % 10 == 5) {
            EXPECT_NE(other.LockPort(), 0) << "the second client took the lock during the run";
            ++refused;
        }
    });
    Click("btnStart");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
    EXPECT_EQ(Find<QLineEdit>("edtDoneReceipts")->text(), QString::number(kReceipts));
    EXPECT_EQ(refused, 5);

    // Free again once the run has ended.
    EXPECT_EQ(other.LockPort(), 0);
    EXPECT_EQ(other.UnlockPort(), 0);
    // 50 receipts, and the session the first one opened.
    EXPECT_EQ(Documents(other) - before, kReceipts + 1);
    EXPECT_EQ(TotalsOnTape(), kReceipts);
}

} // namespace
} // namespace quorbin::testing

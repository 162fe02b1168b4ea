// "Сервер печати" against Halvex's TCP listener with the emulator program behind it on a
// pseudo-terminal: connecting, the port lock seen by a second client, the administrator's unlocks,
// and re-creating the driver object; "Удалить драйвер" refused while the connection test runs.
#include "EmulatorProcess.h"
#include "PageFixture.h"
#include "PortMap.h"
#include "TCPServer.h"
#include "Vontel.h"
#include "fmuConnectionTest.h"
#include "fmuPrintServer.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>

namespace quorbin::testing {
namespace {

// The same COM number for the page and the other client; SetUp points it at the emulator's
// pseudo-terminal.
constexpr int kCom = 7;

class PrintServerTest : public PageTest {
protected:
    void SetUp() override
    {
        // Order: the runtime directory and the emulator come first, then the port map points kCom
        // at the emulator, and last the server starts on a system-chosen port, which must succeed.
        PageTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        UseVirtualRegister();
        emulator = std::make_unique<emu::EmulatorProcess>(
            std::vector<std::string>{"--state-dir", dir_ / "emulator"});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        server.SetPort(0);
        server.SetEnabled(true);
        ASSERT_TRUE(server.Update());
    }
    // The page goes first so none is left holding the driver when FreeDriver runs; the server then
    // stops before the emulator behind it.
    void TearDown() override
    {
        page.reset();
        FreeDriver();
        server.SetEnabled(false);
        server.Update();
        emulator.reset();
        PageTest::TearDown();
    }

    // ActivePort, because SetUp asked for port 0.
    QString Computer() const { return QStringLiteral("127.0.0.1:%1").arg(server.ActivePort()); }

    // Another program on another computer, using the same server.
    std::unique_ptr<vontel::Vontel> OtherClient()
    {
        // A second driver object with its own connection to the same server, port and a 500
        // timeout.
        auto other = std::make_unique<vontel::Vontel>();
        other->setComputerName(Computer().toStdU16String());
        other->setComNumber(kCom);
        other->setTimeout(500);
        EXPECT_EQ(other->ServerConnect(), 0);
        return other;
    }

    std::unique_ptr<emu::EmulatorProcess> emulator;
    halvex::TTCPServer server;
};

TEST_F(PrintServerTest, ButtonsThroughTheServer)
{
    Open<TfmPrintServer>();
    Find<QLineEdit>("edtComputerName")->setText(Computer());
    Find<QComboBox>("cbCOMNumber")->setCurrentIndex(kCom - 1);
    auto other = OtherClient();
    const std::string computer = Computer().toStdString();
    // Each row clicks a button, expects the recorded property sets and calls with their results,
    // then runs its check.
    RunTable({
        {"btnServerConnect", {}, {"set ComputerName=" + computer, "call ServerConnect=0"}, {}},
        {"btnLockPort", {}, {"set ComNumber=7", "call LockPort=0"},
         [&] {
             // The register answers through the server, and the other client finds the port taken.
             EXPECT_EQ(Driver().GetECRStatus(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
             // A non-zero code: the lock held through the page refuses the other client.
             EXPECT_NE(other->LockPort(), 0);
         }},
        {"btnUnlockPort", {}, {"call UnlockPort=0"}, [&] { EXPECT_EQ(other->LockPort(), 0); }},
        {"btnAdminUnlockPort", {}, {"call AdminUnlockPort=0"},
         [&] {
             // The administrator freed the other client's lock.
             EXPECT_EQ(Driver().LockPort(), 0);
             // The page's own lock and unlock still work after the administrator's unlock.
             EXPECT_EQ(Driver().UnlockPort(), 0);
             EXPECT_EQ(other->LockPort(), 0);
         }},
        {"btnAdminUnlockPorts", {}, {"call AdminUnlockPorts=0"}, [&] { EXPECT_EQ(Driver().LockPort(), 0); }},
        {"btnServerDisconnect", {}, {"call ServerDisconnect=0"}, {}},
    });
}

TEST_F(PrintServerTest, AnUnreachableServerIsTheResultNotAnError)
{
    Open<TfmPrintServer>();
    // Port 1 on loopback is expected to refuse the connection.
    Find<QLineEdit>("edtComputerName")->setText(QStringLiteral("127.0.0.1:1"));
    Click("btnServerConnect");
    // The failure shows as a negative result code; no dialog opens.
    EXPECT_LT(Driver().ResultCode(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PrintServerTest, AfterDeleteDriverTheNextButtonMakesANewObject)
{
    Open<TfmPrintServer>();
    Click("btnCreateDriver");
    EXPECT_TRUE(DriverExists());
    Driver().setComNumber(kCom);
    Driver().setComputerName(u"kassa");
    // Shown again, the page reads the object's port and computer.
    page->hide();
    page->show();
    EXPECT_EQ(Find<QComboBox>("cbCOMNumber")->currentIndex(), kCom - 1);
    EXPECT_EQ(Find<QLineEdit>("edtComputerName")->text().toStdString(), "kassa");
    Click("btnDeleteDriver");
    EXPECT_FALSE(DriverExists());
    // created counts the driver objects made so far.
    const int made = created;
    Find<QLineEdit>("edtComputerName")->setText(Computer());
    Click("btnServerConnect");
    // Deleting left no object, so the click makes exactly one new one.
    EXPECT_EQ(created, made + 1);
    EXPECT_EQ(Driver().ResultCode(), 0);
}

TEST_F(PrintServerTest, DeleteDriverIsRefusedWhileTheConnectionTestRuns)
{
    // Titled as the shell titles it, because the refusal names the page by its caption.
    auto test = std::make_unique<TfmConnectionTest>();
    test->setWindowTitle(QStringLiteral("Проверка связи")); // as the shell names it
    test->Initialize();
    test->show();
    Open<TfmPrintServer>();
    Driver().setLink(std::make_shared<vontel::DirectLink>(reg)); // the test's checks stay in process
    QTest::mouseClick(test->findChild<QAbstractButton*>(QStringLiteral("btnStart")), Qt::LeftButton);
    // Waits until the worker has made a call, so the connection test really holds the driver.
    QTRY_VERIFY_WITH_TIMEOUT(!reg->CallsOf("CheckConnection").empty(), 10000);
    Click("btnDeleteDriver");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Нельзя удалить драйвер, пока с ним работает страница \"Проверка связи\"");
    EXPECT_TRUE(DriverExists());
    QTest::mouseClick(test->findChild<QAbstractButton*>(QStringLiteral("btnStop")), Qt::LeftButton);
    // Start re-enabled means the worker has finished and released the driver, so the delete now
    // goes through.
    QTRY_VERIFY_WITH_TIMEOUT(test->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->isEnabled(), 10000);
    Click("btnDeleteDriver");
    EXPECT_FALSE(DriverExists());
}

} // namespace
} // namespace quorbin::testing

// The TCP route and the network setup against the emulator program serving a register on TCP at
// 127.0.0.1 and announcing itself by datagram, as a network register does.
#include "CheckLANWorkTask.h"
#include "EmulatorProcess.h"
#include "IPAddressEdit.h"
#include "DriverAccess.h"
#include "QtPrinters.h"
#include "RegisterPause.h"
#include "ReportPrinter.h"
#include "TCPDeviceSearch.h"
#include "Wait.h"
#include "WizardDriver.h"
#include "fmuCheckEthernet.h"
#include "fmuEthernetParams.h"
#include "fmuMain.h"
#include "fmuOFDExchangeState.h"
#include "fmuOFDParams.h"
#include "fmuSelectNetType.h"
#include "fmuTCPParams.h"
#include "untController.h"

#include <DeviceState.h>
#include <Registry.h>
#include <Dialogs.h>
#include <TempFolder.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

namespace pellingo {
namespace {

using testing::WaitUntil;

class NetworkRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        Controller() = TController();
        InitDriver();
        TfmMain::Options options;
        options.programDir = QString::fromStdString(dir.Path().string());
        options.createPages = [this](TfmMain& w) {
            auto add = [&w](auto page) {
                auto* raw = page.get();
                w.AddWizardPage(std::move(page));
                return raw;
            };
            tcp = add(std::make_unique<TfmTCPParams>(nullptr, 0, QHostAddress::LocalHost));
            add(std::make_unique<TfmSelectNetType>());
            add(std::make_unique<TfmEthernetParams>());
            check = add(std::make_unique<TfmCheckEthernet>());
            add(std::make_unique<TfmOFDExchangeState>());
            ofd = add(std::make_unique<TfmOFDParams>());
        };
        window = std::make_unique<TfmMain>(options);
        window->show();
    }
    void TearDown() override { window.reset(); }

    template <class Widget>
    Widget* Find(const char* name) const
    {
        auto* w = window->Pages().GetItem(window->PageIndex())->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void ClickNext() { window->NextButton()->click(); }
    // The wizard's connection to the register on the emulator program, tested on its page.
    void ConnectOverTcp(const emu::EmulatorProcess& emulator)
    {
        const QString address = QString::fromStdString(emulator.SlavePath());
        Find<TIPAddressEdit>("edtIP")->SetText(address.section(':', 0, 0));
        Find<QLineEdit>("edtTCPPort")->setText(address.section(':', 1));
        Find<QPushButton>("btnCheckConnection")->click();
        ASSERT_TRUE(Find<QLabel>("lblInfo")->text().startsWith("Найдено устройство"))
            << Find<QLabel>("lblInfo")->text().toStdString();
    }
    // The register's state as its database holds it.
    emu::DeviceState SavedState() const { return emu::ReadRegisterState(dir.Path() / "state" / "net1.db"); }
    static vontel::Value Int(int v) { return vontel::Integer{v}; }

    lorvik::testing::TempFolder dir;
    common::RecordingDialogs dialogs;
    common::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<TfmMain> window;
    TfmTCPParams* tcp = nullptr;
    TfmCheckEthernet* check = nullptr;
    TfmOFDParams* ofd = nullptr;
};

TEST_F(NetworkRoute, AnnouncedRegisterIsTestedSetUpAndChecked)
{
    ASSERT_TRUE(tcp->Search().Active());
    emu::EmulatorProcess emulator({"--tcp", "0", "--announce", std::to_string(tcp->Search().LocalPort()), "--name",
                                   "net1", "--state-dir", (dir.Path() / "state").string()});
    const QString address = QString::fromStdString(emulator.SlavePath());
    const QString port = address.section(':', 1);

    // The wizard lists the register from its announcement and tests the link.
    auto* rows = Find<QTreeWidget>("ListView");
    ASSERT_TRUE(WaitUntil([&] { return rows->topLevelItemCount() == 1; }));
    EXPECT_EQ(rows->topLevelItem(0)->text(0), "0012345678901234");
    for (int column = 0; column < 3; ++column)
        EXPECT_GT(rows->columnWidth(column), rows->fontMetrics().horizontalAdvance(rows->topLevelItem(0)->text(column)))
            << "column " << column << " shows its whole text";
    emit rows->itemClicked(rows->topLevelItem(0), 0);
    EXPECT_EQ(Find<QLineEdit>("edtTCPPort")->text(), port);
    Find<QPushButton>("btnCheckConnection")->click();
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(Find<QLabel>("lblInfo")->text().startsWith("Найдено устройство Виртуальная ККТ Лорвик, Зав. номер: "
                                                           "0012345678901234"));
    EXPECT_TRUE(window->NextButton()->isEnabled());

    // The OFD link setup: the OFD's address goes to the register's OFD table.
    Controller().IsOFDSettingMode = true;
    Controller().RegParams.OFDEnabled = true;
    Controller().CurrentPage = ofd;
    window->ShowPageByIndex(5);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(Find<QLineEdit>("edtOFDServer")->text(), "ofd.example") << "read from the register";
    Find<QLineEdit>("edtOFDServer")->setText("ofd.lorvik.test");
    Find<QLineEdit>("edtOFDPort")->setText("7790");
    Find<QLineEdit>("edtOFDName")->setText("ОФД Лорвик");
    Find<QLineEdit>("edtOFDUrl")->setText("ofd.lorvik.test");
    Find<QLineEdit>("edtINNOFD")->setText("1234567894");
    Find<QLineEdit>("edtTaxOfficeURL")->setText("www.nalog.gov.ru");
    ClickNext();
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    ASSERT_EQ(window->PageIndex(), 1);

    // Ethernet with a static address: the register's own loopback address and TCP port.
    Find<QListWidget>("listBox")->setCurrentRow(0);
    ClickNext();
    ASSERT_EQ(window->PageIndex(), 2);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(Find<QCheckBox>("chkDHCP")->isChecked()) << "the register starts on DHCP";
    Find<QCheckBox>("chkDHCP")->click();
    Find<TIPAddressEdit>("ipStatic")->SetText("127.0.0.1");
    Find<TIPAddressEdit>("ipMask")->SetText("255.0.0.0");
    Find<TIPAddressEdit>("ipGateway")->SetText("127.0.0.1");
    Find<QLineEdit>("edtTCPPort")->setText(port);
    ClickNext();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Настройки Ethernet успешно записаны.\nПерезагрузите устройство и нажмите \"ОК\"");

    // The link check connects with a driver object of its own to what the register's table says.
    ASSERT_EQ(window->PageIndex(), 3);
    ASSERT_TRUE(WaitUntil([&] { return check->Task().State().Completed() && !check->Task().Started(); }, 30000));
    EXPECT_TRUE(check->Task().State().Succeeded()) << check->Task().State().Text().toStdString();
    EXPECT_EQ(Find<QLabel>("lblStatus")->text(),
              QStringLiteral("Связь успешно установлена: 127.0.0.1:%1\r\nНажмите \"Далее\"").arg(port));
    EXPECT_TRUE(window->NextButton()->isEnabled());
    ClickNext();
    ASSERT_EQ(window->PageIndex(), 4);
    EXPECT_EQ(Find<QLabel>("lblInfo")->text(), "Все документы успешно отправлены в ОФД\nНажмите \"Далее\"");

    const emu::DeviceState state = SavedState();
    auto cell = [&](int t, int f) {
        auto it = state.tableCells.find({t, 1, f});
        return it == state.tableCells.end() ? vontel::Value{} : it->second;
    };
    EXPECT_EQ(cell(16, 1), Int(1));
    EXPECT_EQ(cell(16, 3), Int(127));
    EXPECT_EQ(cell(16, 6), Int(1));
    EXPECT_EQ(cell(16, 11), Int(255));
    EXPECT_EQ(cell(16, 15), vontel::Value{}) << "the DNS is not written";
    EXPECT_EQ(cell(21, 3), Int(1));
    EXPECT_EQ(cell(21, 4), Int(port.toInt()));
    EXPECT_EQ(cell(21, 9), Int(0));
    EXPECT_EQ(cell(19, 1), vontel::Value{vontel::FromUtf8("ofd.lorvik.test")});
    EXPECT_EQ(cell(19, 2), Int(7790));
}

// A network register that stops a while as the report prints, the whole program held: one that
// stops 0.3 s is waited for and prints the report whole; one that stops 1.0 to 1.5 s, past the
// connection's time-out, may end the printing with "Нет связи", but never gets a line twice, however
// far its line had got when it stopped.
TEST_F(NetworkRoute, ARegisterThatPausesPrintsEachLineOnce)
{
    emu::EmulatorProcess emulator({"--tcp", "0", "--announce", "0", "--name", "net1", "--state-dir",
                                   (dir.Path() / "state").string()});
    ConnectOverTcp(emulator);
    QStringList lines;
    for (int i = 1; i <= 40; ++i) lines << QStringLiteral("Строка отчета %1").arg(i);
    const auto tape = dir.Path() / "state" / "net1.tape";

    EXPECT_TRUE(testing::PrintsEachLineOnceThroughAPause(Driver(), lines, emulator.Pid(), tape, 3, 300))
        << "a pause within the time-out is waited for";
    const struct {
        int before, pauseMs;
        testing::PauseAt at = testing::PauseAt::Anywhere;
    } pauses[] = {{5, 1000}, {12, 1250}, {20, 1500}, {30, 1100}, {8, 1250, testing::PauseAt::LineStart}};
    for (const auto& p : pauses)
        testing::PrintsEachLineOnceThroughAPause(Driver(), lines, emulator.Pid(), tape, p.before, p.pauseMs, p.at);
}

// A register that stays stopped is given up at the connection's time-out (1 s), not waited for
// until it wakes: the printing ends with "Нет связи" while it is still held.
TEST_F(NetworkRoute, AFrozenRegisterEndsThePrintingAtTheConnectionsTimeOut)
{
    emu::EmulatorProcess emulator({"--tcp", "0", "--announce", "0", "--name", "net1", "--state-dir",
                                   (dir.Path() / "state").string()});
    ConnectOverTcp(emulator);
    ASSERT_EQ(Driver().Timeout(), kConnectionTimeout);

    ::kill(emulator.Pid(), SIGSTOP);
    std::atomic<bool> done{false};
    std::string error;
    QElapsedTimer clock;
    clock.start();
    std::thread print([&] {
        try {
            PrintReportLines(Driver(), {"Строка отчета 1", "Строка отчета 2"});
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    const bool endedWhileHeld = testing::WaitUntil([&] { return done.load(); }, 30000);
    const qint64 elapsed = clock.elapsed();
    ::kill(emulator.Pid(), SIGCONT);
    print.join();
    EXPECT_TRUE(endedWhileHeld) << "waited for the register to wake";
    EXPECT_EQ(error, "Ошибка -1, Нет связи");
    EXPECT_GE(elapsed, kConnectionTimeout) << "given up before its time-out";
}

TEST_F(NetworkRoute, ARegisterThatIsNotThereFailsTheTest)
{
    Find<TIPAddressEdit>("edtIP")->SetText("127.0.0.1");
    Find<QLineEdit>("edtTCPPort")->setText("1"); // nothing listens on port 1
    Find<QPushButton>("btnCheckConnection")->click();
    EXPECT_EQ(Find<QLabel>("lblInfo")->text(), "Нет связи с устройством");
    EXPECT_FALSE(window->NextButton()->isEnabled());
}

} // namespace
} // namespace pellingo

// The TCP route and the network setup against the emulator program serving a register on TCP at
// 127.0.0.1 and announcing itself by datagram, as a network register does.
#include "CheckLANWorkTask.h"
#include "EmulatorProcess.h"
#include "IPAddressEdit.h"
#include "QtPrinters.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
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

// A network register that stops a moment (0.3 s, the whole program held) while the report prints is
// waited for as long as the connection's time-out allows, as on a serial line: the report is printed
// whole, with no error.
TEST_F(NetworkRoute, ARegisterThatPausesIsWaitedForAsOnASerialLine)
{
    emu::EmulatorProcess emulator({"--tcp", "0", "--announce", "0", "--name", "net1", "--state-dir",
                                   (dir.Path() / "state").string()});
    const QString address = QString::fromStdString(emulator.SlavePath());
    Find<TIPAddressEdit>("edtIP")->SetText(address.section(':', 0, 0));
    Find<QLineEdit>("edtTCPPort")->setText(address.section(':', 1));
    Find<QPushButton>("btnCheckConnection")->click();
    ASSERT_TRUE(Find<QLabel>("lblInfo")->text().startsWith("Найдено устройство")) << Find<QLabel>("lblInfo")->text().toStdString();

    const QStringList lines = {"ОТЧЕТ О РЕГИСТРАЦИИ", "РНМ ККТ: 0000000001042469", "ЗН ФН: 9999078900012345"};
    std::exception_ptr error;
    {
        ::kill(emulator.Pid(), SIGSTOP);
        std::thread print([&] {
            try {
                PrintReportLines(Driver(), lines);
            } catch (...) {
                error = std::current_exception();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(emulator.Pid(), SIGCONT);
        print.join();
    }
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    std::ifstream tape(dir.Path() / "state" / "net1.tape");
    std::vector<std::string> printed;
    for (std::string line; std::getline(tape, line);) printed.push_back(line);
    for (const QString& line : lines)
        EXPECT_NE(std::find(printed.begin(), printed.end(), line.toStdString()), printed.end()) << line.toStdString();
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

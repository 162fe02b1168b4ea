/*
 * Drives the wizard's connection pages inside PageWindow and checks what each leaves on the driver
 * and the controller. The connect page is opened under create hooks that fail or report a driver
 * version; the serial search page gets fake probes whose outcome the test scripts through shared
 * ProbeScript objects; the TCP page listens on loopback for datagrams the test sends; the Ethernet
 * and Wi-Fi pages read queued table answers and write on Next. Next's enabled state, the label
 * texts and the page chosen next are the outcomes compared throughout.
 */
#include "PageWindow.h"
#include "TCPDeviceSearch.h"
#include "Wait.h"
#include "WizardUtils.h"
#include "fmuConnectDevice.h"
#include "fmuEthernetParams.h"
#include "fmuSearchDevice.h"
#include "fmuSelectPortType.h"
#include "fmuSelectWorkType.h"
#include "fmuTCPParams.h"
#include "fmuTCPParams.h"
#include "fmuWiFiParams.h"
#include "IPAddressEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <gmock/gmock.h>

#include <atomic>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using testing::PageWindow;
using testing::WaitUntil;

// ---- the connect page

class ConnectPage : public PageWindow {
protected:
    // The page is to create the driver itself, so the fixture leaves it uncreated and the create
    // hooks decide what is made.
    ConnectPage() { makeDriver = false; }
    void PlayDriver(vontel::Integer a, vontel::Integer b, vontel::Integer c, vontel::Integer d)
    {
        // emplace destroys any previous hook before installing the new one, so each loop case runs
        // under its own version only.
        versionHook.emplace([=, this](vontel::Vontel& drv) {
            // The created driver talks to the fixture's scripted device and reports the four
            // version parts given.
            drv.setLink(std::make_shared<vontel::DirectLink>(device));
            drv.setDriverMajorVersion(a);
            drv.setDriverMinorVersion(b);
            drv.setDriverRelease(c);
            drv.setDriverBuild(d);
        });
    }
    QLabel* Info() { return Find<QLabel>("lblInfo"); }
    std::optional<vontel::ScopedCreateHook> versionHook;
};

TEST_F(ConnectPage, WithoutADriverNextAndTheSettingsStayOff)
{
    // Creation raises CreateError, which the page must take as no installed driver.
    vontel::ScopedCreateHook missing([](vontel::Vontel&) { throw vontel::CreateError("class not registered"); });
    Open<TfmConnectDevice>();
    EXPECT_FALSE(DriverExists());
    EXPECT_FALSE(Info()->isHidden());
    EXPECT_EQ(Info()->text(), "Внимание! Не установлен драйвер ФР\nДля корректной работы установите драйвер версии не "
                              "ниже 4.13.0.594 и перезапустите приложение");
    EXPECT_FALSE(NextEnabled());
    EXPECT_FALSE(window->MenuButton()->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty()) << "told on the page, not in a box";
}

TEST_F(ConnectPage, VersionGate)
{
    struct Case {
        vontel::Integer v[4];
        bool accepted;
    };
    const Case cases[] = {{{4, 13, 0, 593}, false}, {{4, 13, 0, 594}, true}, {{4, 14, 0, 0}, true}, {{3, 99, 9, 9999}, false}};
    for (const Case& c : cases) {
        PlayDriver(c.v[0], c.v[1], c.v[2], c.v[3]);
        // The window is rebuilt so each case opens a fresh page under its own hook.
        window.reset();
        Open<TfmConnectDevice>();
        const std::string version = std::to_string(c.v[3]);
        EXPECT_EQ(NextEnabled(), c.accepted) << version;
        EXPECT_EQ(Info()->isHidden(), c.accepted) << version;
        if (!c.accepted)
            EXPECT_EQ(Info()->text(), "Внимание! Установленная версия драйвера ФР меньше минимальной\nДля корректной "
                                      "работы необходима версия не ниже 4.13.0.594");
    }
}

TEST_F(ConnectPage, HomeKeepsNextOffAfterARefusal)
{
    PlayDriver(4, 13, 0, 593);
    Open<TfmConnectDevice>();
    ASSERT_FALSE(NextEnabled());
    // Going back to the first page must not turn on the Next that the version refusal turned off.
    window->HomeButton()->click();
    EXPECT_FALSE(NextEnabled());
    EXPECT_EQ(window->PageIndex(), 0);
}

TEST_F(PageWindow, PortTypeTakesTheAdministratorPassword)
{
    auto* page = Open<TfmSelectPortType>();
    auto* edit = Find<QLineEdit>("edtSysAdminPassword");
    EXPECT_EQ(edit->text(), "30");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "shown masked";
    Find<QPushButton>("btnShowPassword")->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    edit->setText("7");
    // Row 1 picks a connection that is not COM, which leads to the TCP parameters page.
    Find<QListWidget>("listBox")->setCurrentRow(1);
    ClickNext();
    // One entered value sets both the administrator password and the plain password.
    EXPECT_EQ(Driver().SysAdminPassword(), 7);
    EXPECT_EQ(Driver().Password(), 7);
    EXPECT_FALSE(Controller().IsComConnection);
    EXPECT_EQ(Controller().NextPageClass, &TfmTCPParams::staticMetaObject);
    (void)page;
}

// ---- the serial search with probes that do what the test says

struct ProbeScript {
    // finished is atomic and the tests set it last, so a page that sees it true also sees the
    // text, name, serial and rate written before it.
    std::atomic<bool> finished{false};
    bool succeeded = false;
    QString text, name, serial;
    int baudrate = 0;
    // Counts the page's Stop calls; it is atomic because the test reads it while the page may
    // still be stopping probes.
    std::atomic<int> stops{0};
    TSearchParamsRec params;
};

// Search does nothing; the page learns the outcome only through GetState and GetParams, which read
// the shared script.
class FakeProbe : public ISearchDevice {
public:
    explicit FakeProbe(std::shared_ptr<ProbeScript> script) : s(std::move(script)) {}
    void Search() override {}
    void Stop() override { ++s->stops; }
    void Added() override { added = true; }
    QString GetName() const override { return s->name; }
    QString GetSerial() const override { return s->serial; }
    TSearchState GetState() const override
    {
        TSearchState state;
        state.Finished = s->finished;
        state.Succeded = s->succeeded;
        state.Text = s->text;
        state.Added = added;
        return state;
    }
    TSearchParamsRec GetParams() const override
    {
        TSearchParamsRec p = s->params;
        // The scripted rate is reported only after the probe finishes with success; before that
        // the params keep the rate the page set.
        if (s->finished && s->succeeded) p.Baudrate = s->baudrate;
        return p;
    }
    void SetParams(const TSearchParamsRec& value) override { s->params = value; }
    QList<int> GetBaudrates() const override { return {}; }

private:
    std::shared_ptr<ProbeScript> s;
    bool added = false;
};

class SearchPage : public PageWindow {
protected:
    TfmSearchDevice* OpenWith(QList<int> ports)
    {
        // One script is made per port before opening, because the page has made its probes by the
        // time Open returns.
        for (int i = 0; i < ports.size(); ++i) scripts.push_back(std::make_shared<ProbeScript>());
        return Open<TfmSearchDevice>([this, ports] {
            TfmSearchDevice::Options options;
            options.fillPorts = [ports](TSerialPorts& list) {
                for (int n : ports) list.append({QStringLiteral("COM%1").arg(n), QString(), QString(), n});
            };
            // Probes take the scripts in the order the page makes them, so probe i gets
            // scripts[i], as the port-number check below confirms for port 3.
            options.makeProbe = [this] { return std::make_unique<FakeProbe>(scripts[made++]); };
            return std::make_unique<TfmSearchDevice>(options);
        });
    }
    QListWidget* List() { return Find<QListWidget>("lvDevices"); }
    QString Status() { return Find<QLabel>("lblStatus")->text(); }
    std::vector<std::shared_ptr<ProbeScript>> scripts;
    std::size_t made = 0;
};

TEST_F(SearchPage, NoPortsEndsAtOnce)
{
    // With no ports the search ends at once, leaving the start button on for another run.
    OpenWith({});
    EXPECT_EQ(Status(), "Поиск завершен");
    EXPECT_EQ(List()->count(), 0);
    EXPECT_FALSE(NextEnabled());
    EXPECT_TRUE(Find<QProgressBar>("gifProgress")->isHidden());
    EXPECT_TRUE(Find<QPushButton>("btnStart")->isEnabled());
}

TEST_F(SearchPage, ChoosingTheSecondOfTwoSetsItsPortAndRate)
{
    auto* page = OpenWith({3, 5});
    EXPECT_EQ(Status(), "Поиск устройств..");
    EXPECT_FALSE(Find<QPushButton>("btnStart")->isEnabled());
    EXPECT_EQ(scripts[0]->params.PortNumber, 3);
    // Each probe gets a timeout of 300 for the search, while the driver gets 1000 once a device is
    // chosen.
    EXPECT_EQ(scripts[1]->params.Timeout, 300);
    // scripts[0] has no name or serial; only the chosen second probe's name, serial and rate reach
    // the controller and the driver.
    scripts[0]->succeeded = true;
    scripts[0]->text = "Виртуальная ККТ, COM3, 115200, ЗН: 111";
    scripts[0]->finished = true;
    scripts[1]->succeeded = true;
    scripts[1]->text = "Виртуальная ККТ, COM5, 4800, ЗН: 222";
    scripts[1]->name = "Виртуальная ККТ";
    scripts[1]->serial = "222";
    scripts[1]->baudrate = 4800;
    scripts[1]->finished = true;
    // The page picks up found devices on its own, so the test waits for both rows instead of
    // checking at once.
    ASSERT_TRUE(WaitUntil([&] { return List()->count() == 2; }));
    EXPECT_EQ(Status(), "Поиск завершен");
    EXPECT_TRUE(List()->selectedItems().isEmpty()) << "found, not chosen";
    EXPECT_FALSE(NextEnabled());
    List()->item(1)->setSelected(true);
    EXPECT_TRUE(NextEnabled());
    ClickNext();
    EXPECT_EQ(Driver().ComNumber(), 5);
    EXPECT_EQ(Driver().BaudRate(), 1) << "the code of 4800";
    EXPECT_EQ(Driver().Timeout(), 1000);
    EXPECT_EQ(Driver().ConnectionType(), 0);
    EXPECT_EQ(Controller().KKTName, "Виртуальная ККТ");
    EXPECT_EQ(Controller().KKTSN, "222");
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectWorkType::staticMetaObject);
    (void)page;
}

TEST_F(SearchPage, ClosingMidSearchStopsEveryProbe)
{
    OpenWith({1, 2, 7});
    // Closing the window while all three probes are unfinished must stop each of them.
    window->close();
    for (const auto& s : scripts) EXPECT_GE(s->stops.load(), 1);
}

// ---- the TCP page with announcements on loopback

class TCPPage : public PageWindow {
protected:
    TfmTCPParams* OpenPage()
    {
        // The page's search listens on LocalHost, so datagrams the test sends reach it without a
        // real network.
        return Open<TfmTCPParams>([] { return std::make_unique<TfmTCPParams>(nullptr, 0, QHostAddress::LocalHost); });
    }
    void Announce(TfmTCPParams& page, const QByteArray& datagram)
    {
        // The datagram goes to the port the search actually bound.
        sender.writeDatagram(datagram, QHostAddress::LocalHost, page.Search().LocalPort());
    }
    QTreeWidget* Rows() { return Find<QTreeWidget>("ListView"); }
    QUdpSocket sender;
};

TEST_F(TCPPage, OneRowPerDeviceAndAClickFillsAddressAndPort)
{
    auto* page = OpenPage();
    ASSERT_TRUE(page->Search().Active());
    EXPECT_FALSE(NextEnabled());
    Announce(*page, "KKT SN:0001234; IP:127.0.0.1; port:7778");
    // The same serial announced twice makes one row, so three datagrams give two rows.
    Announce(*page, "KKT SN:0001234; IP:127.0.0.1; port:7778");
    Announce(*page, "KKT SN:0009999; IP:127.0.0.1; port:7790");
    ASSERT_TRUE(WaitUntil([&] { return page->Search().Items().Count() == 2; }));
    ASSERT_EQ(Rows()->topLevelItemCount(), 2);
    QTreeWidgetItem* row = Rows()->topLevelItem(1);
    EXPECT_EQ(row->text(0), "0009999");
    // Clicking a row only copies its address and port; Next stays off because no connection test
    // has run.
    emit Rows()->itemClicked(row, 0);
    EXPECT_EQ(Find<TIPAddressEdit>("edtIP")->Text(), "127.0.0.1");
    EXPECT_EQ(Find<QLineEdit>("edtTCPPort")->text(), "7790");
    EXPECT_TRUE(reg().CallsOf("GetECRStatus").empty()) << "choosing does not test";
    EXPECT_FALSE(NextEnabled());
}

TEST_F(TCPPage, TheTestSucceedingAndFailing)
{
    OpenPage();
    Find<TIPAddressEdit>("edtIP")->SetText("127.0.0.1");
    Find<QLineEdit>("edtTCPPort")->setText("7778");
    // The first status call fails with -1 and the second succeeds, so the two clicks see failure,
    // then success.
    reg().Answer("GetECRStatus", -1);
    reg().Answer("GetECRStatus", 0);
    reg().Answer("ReadSerialNumber", 0,
                 {{"SerialNumber", vontel::FromUtf8("0001234")}, {"UDescription", vontel::FromUtf8(" Виртуальная ККТ ")}});
    auto* check = Find<QPushButton>("btnCheckConnection");
    auto* info = Find<QLabel>("lblInfo");
    check->click();
    EXPECT_EQ(info->text(), "Нет связи с устройством");
    EXPECT_FALSE(NextEnabled());
    check->click();
    EXPECT_EQ(info->text(), "Найдено устройство Виртуальная ККТ, Зав. номер: 0001234\nДля продолжения нажмите \"Далее\"");
    EXPECT_TRUE(NextEnabled());
    EXPECT_EQ(Controller().KKTSN, "0001234");
    // A passed test leaves the driver on connection type 6, the entered address and port, and a
    // 2000 timeout.
    EXPECT_EQ(Driver().ConnectionType(), 6);
    EXPECT_EQ(Driver().ComputerName(), vontel::FromUtf8("127.0.0.1"));
    EXPECT_EQ(Driver().TCPPort(), 7778);
    EXPECT_EQ(Driver().TCPConnectionTimeout(), 2000);
    EXPECT_EQ(DriverCalls("Disconnect").size(), 3u) << "after showing and after each test";
    ClickNext();
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectWorkType::staticMetaObject);
}

// ---- the network settings pages' wiring

TEST_F(PageWindow, EthernetPageShowsTheDeviceAndWritesOnNext)
{
    // Eighteen integer answers in read order: 0, which leaves DHCP checked, then four addresses of
    // four octets each, the first being the static address and the last the DNS, then the port
    // 7780.
    for (int v : {0, 192, 168, 1, 20, 192, 168, 1, 1, 255, 255, 255, 0, 77, 88, 8, 8, 7780})
        reg().Answer("ReadTable", 0, {{"ValueOfFieldInteger", vontel::Integer{v}}});
    Open<TfmEthernetParams>();
    auto* dhcp = Find<QCheckBox>("chkDHCP");
    auto* ip = Find<TIPAddressEdit>("ipStatic");
    EXPECT_TRUE(dhcp->isChecked());
    EXPECT_FALSE(ip->isEnabled());
    EXPECT_EQ(ip->Text(), "192.168.1.20");
    EXPECT_EQ(Find<TIPAddressEdit>("ipDNS")->Text(), "77.88.8.8");
    EXPECT_EQ(Find<QLineEdit>("edtTCPPort")->text(), "7780");
    // Unchecking DHCP turns on the static address field so a new address can be entered.
    dhcp->click();
    EXPECT_TRUE(ip->isEnabled());
    ip->SetText("10.1.2.3");
    // Clearing the log before Next leaves only the write calls to count.
    reg().Reset();
    ClickNext();
    EXPECT_EQ(Controller().IP, "10.1.2.3");
    EXPECT_EQ(Controller().TCPPort, 7780);
    EXPECT_FALSE(Controller().DHCP);
    EXPECT_THAT(Messages(), ElementsAre("Настройки Ethernet успешно записаны.\nПерезагрузите устройство и нажмите \"ОК\""));
    EXPECT_EQ(Log().size(), 2u * 17) << "a field-type query before each write";
}

TEST_F(PageWindow, WiFiPasswordIsMaskedAndTheRouteGoesToTheExchangeCheck)
{
    // Two string answers in read order; the second fills the masked password field.
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("Shop")}});
    reg().Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::FromUtf8("pa55")}});
    Open<TfmWiFiParams>();
    auto* pass = Find<QLineEdit>("edtWiFiPass");
    EXPECT_EQ(pass->text(), "pa55");
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Find<TIPAddressEdit>("ipStatic")->isHidden());
    ClickNext();
    // Next leads to the OFD exchange check, which is compared by class name.
    EXPECT_EQ(Controller().NextPageClass->className(), std::string("pellingo::TfmOFDExchangeState"));
}

} // namespace
} // namespace pellingo

// "Связь", "ЛУ", "Поиск устройства" and "Проверка связи" offscreen against a scripted register:
// per button the properties set in order, the method, and what the page then shows.
#include "BrowseComputer.h"
#include "PageFixture.h"
#include "ResultCodes.h"
#include "fmuConnection.h"
#include "fmuConnectionTest.h"
#include "fmuFindDevice.h"
#include "fmuLogicDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace quorbin::testing {
namespace {

using Props = vontel::ScriptedRegister::Properties;
using vontel::FromUtf8;

// PageTest supplies Open, Find, Click, RunTable, the scripted register reg and its journal.
class ConnectionPageTest : public PageTest {};

TEST_F(ConnectionPageTest, ButtonsSetCallAndShow)
{
    Open<TfmConnection>();
    auto* port = Find<QComboBox>("cbCOMNumber");
    auto* baud = Find<QComboBox>("cbBaudRate");
    auto* timeout = Find<QSpinBox>("seTimeout");
    auto* code = Find<QSpinBox>("seTCPPortCode");
    auto* iface = Find<QComboBox>("cbPortNumber");
    auto* wait = Find<QSpinBox>("seConnectionTimeout");
    auto* connected = Find<QCheckBox>("chkConnected");
    // Each row gives a button or box to click, a setup, the journal lines expected in order ("set
    // Name=Value", then "call Method=result"), and checks run afterwards.
    RunTable({
        {"btnConnect",
         [&] {
             // Index 2 is sent as ComNumber=3. Interface index 4 is TCP (code 128, see below), and
             // code 33 is expected to be sent as TCPPort 8241.
             port->setCurrentIndex(2);
             baud->setCurrentIndex(4);
             timeout->setValue(150);
             iface->setCurrentIndex(4);
             code->setValue(33);
         },
         {"set ComNumber=3", "set BaudRate=4", "set Timeout=150", "set TCPPort=8241", "call Connect=0"},
         [&] {
             EXPECT_TRUE(connected->isChecked());
             EXPECT_EQ(Find<QLineEdit>("edtTCPPortReal")->text().toStdString(), "8241");
         }},
        {"btnDisconnect", {}, {"call Disconnect=0"}, [&] { EXPECT_FALSE(connected->isChecked()); }},
        {"btnGetExchangeParam",
         [&] { reg->Answer("GetExchangeParam", 0, {{"Timeout", 77}, {"BaudRate", 3}, {"TCPPort", 7778}}); },
         {"set PortNumber=128", "call GetExchangeParam=0"},
         [&] {
             EXPECT_EQ(timeout->value(), 77);
             EXPECT_EQ(baud->currentIndex(), 3);
             // The answered TCPPort 7778 is expected to appear both as the code 0x12 and as the
             // real port.
             EXPECT_EQ(code->value(), 0x12);
             EXPECT_EQ(Find<QLineEdit>("edtTCPPortReal")->text().toStdString(), "7778");
         }},
        {"btnSetExchangeParam",
         [&] {
             timeout->setValue(120);
             baud->setCurrentIndex(5);
             code->setValue(33);
             // The port is sent even with interface index 0 selected, and PortNumber comes last.
             iface->setCurrentIndex(0);
         },
         {"set Timeout=120", "set BaudRate=5", "set TCPPort=8241", "set PortNumber=0", "call SetExchangeParam=0"},
         [&] { EXPECT_EQ(Find<QLineEdit>("edtTCPPortReal")->text().toStdString(), "8241"); }},
        {"btnWaitConnection", [&] { wait->setValue(5000); }, {"set ConnectionTimeout=5000", "call WaitConnection=0"}, {}},
        {"btnWaitForPrinting", {}, {"set ConnectionTimeout=5000", "call WaitForPrinting=0"}, {}},
        {"btnWaitForCheckClose", {}, {"set ConnectionTimeout=5000", "call WaitForCheckClose=0"}, {}},
        {"chkConnected", {}, {"set Connected=True", "call Connect=0"}, [&] { EXPECT_TRUE(connected->isChecked()); }},
        {"chkConnected", {}, {"set Connected=False", "call Disconnect=0"}, [&] { EXPECT_FALSE(connected->isChecked()); }},
    });
}

TEST_F(ConnectionPageTest, TheConnectedBoxNeverShowsAFailedLink)
{
    Open<TfmConnection>();
    // Only Connect fails; the box must stay unchecked, and the driver must keep the failing code.
    reg->Codes("Connect", {vontel::rc::PortUnavailable});
    auto* connected = Find<QCheckBox>("chkConnected");
    connected->click();
    EXPECT_FALSE(connected->isChecked());
    EXPECT_EQ(Driver().ResultCode(), vontel::rc::PortUnavailable);
}

TEST_F(ConnectionPageTest, AFailedReadOfTheParametersLeavesTheFields)
{
    Open<TfmConnection>();
    Find<QSpinBox>("seTimeout")->setValue(150);
    Find<QComboBox>("cbBaudRate")->setCurrentIndex(2);
    Find<QSpinBox>("seTCPPortCode")->setValue(33);
    const QString portShown = Find<QLineEdit>("edtTCPPortReal")->text();
    // Even an answer that carries values must not reach the fields when it fails.
    reg->Answer("GetExchangeParam", 0x33, {{"Timeout", 77}, {"BaudRate", 3}, {"TCPPort", 7778}});
    Click("btnGetExchangeParam");
    EXPECT_EQ(Find<QSpinBox>("seTimeout")->value(), 150);
    EXPECT_EQ(Find<QComboBox>("cbBaudRate")->currentIndex(), 2);
    EXPECT_EQ(Find<QSpinBox>("seTCPPortCode")->value(), 33);
    EXPECT_EQ(Find<QLineEdit>("edtTCPPortReal")->text(), portShown);
}

TEST_F(ConnectionPageTest, TheTCPFieldsAreForTheTCPInterfaceOnly)
{
    Open<TfmConnection>();
    auto* iface = Find<QComboBox>("cbPortNumber");
    // The five interfaces carry codes 0, 1, 2, 3 and 128. The four TCP widgets must be enabled
    // only for 128.
    ASSERT_EQ(iface->count(), 5);
    const int codes[] = {0, 1, 2, 3, 128};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        iface->setCurrentIndex(i);
        EXPECT_EQ(iface->currentData().toInt(), codes[i]);
        for (const char* name : {"seTCPPortCode", "edtTCPPortReal", "lblTCPPortCode", "lblTCPPortReal"})
            EXPECT_EQ(Find(name)->isEnabled(), codes[i] == 128) << name;
    }
    // The COM list runs from COM1 to COM256.
    EXPECT_EQ(Find<QComboBox>("cbCOMNumber")->count(), 256);
    EXPECT_EQ(Find<QComboBox>("cbCOMNumber")->itemText(255).toStdString(), "COM256");
}

TEST_F(ConnectionPageTest, ShowingThePageReadsTheConnectionProperties)
{
    // The page is built directly rather than through Open, so no driver object exists yet and
    // Initialize is called by hand.
    page = std::make_unique<TfmConnection>();
    page->Initialize();
    // No driver object: showing does not make one.
    page->show();
    EXPECT_FALSE(DriverExists());
    page->hide();
    // The driver is created and filled while the page is hidden; the second show must read these
    // values.
    TDriver& drv = Driver();
    drv.setTimeout(90);
    drv.setBaudRate(6);
    drv.setComNumber(4);
    drv.setTCPPort(8241);
    drv.setConnectionTimeout(3000);
    page->show();
    EXPECT_EQ(Find<QSpinBox>("seTimeout")->value(), 90);
    EXPECT_EQ(Find<QComboBox>("cbBaudRate")->currentIndex(), 6);
    // COM4 is index 3, and TCPPort 8241 is expected to show as code 33.
    EXPECT_EQ(Find<QComboBox>("cbCOMNumber")->currentIndex(), 3);
    EXPECT_EQ(Find<QLineEdit>("edtTCPPortReal")->text().toStdString(), "8241");
    EXPECT_EQ(Find<QSpinBox>("seTCPPortCode")->value(), 33);
    EXPECT_EQ(Find<QSpinBox>("seConnectionTimeout")->value(), 3000);
}

TEST_F(ConnectionPageTest, ExchangeParametersRoundTripThroughTheVirtualRegister)
{
    // The virtual register keeps what is set on it, so a later read returns the values written
    // earlier.
    UseVirtualRegister();
    Open<TfmConnection>();
    Find<QComboBox>("cbPortNumber")->setCurrentIndex(4);
    Find<QSpinBox>("seTimeout")->setValue(120);
    Find<QComboBox>("cbBaudRate")->setCurrentIndex(5);
    Find<QSpinBox>("seTCPPortCode")->setValue(33);
    Click("btnSetExchangeParam");
    EXPECT_EQ(Driver().ResultCode(), 0);
    // The fields are spoiled before the read, so matching values can only have come from the
    // register.
    Find<QSpinBox>("seTimeout")->setValue(1);
    Find<QSpinBox>("seTCPPortCode")->setValue(0);
    Click("btnGetExchangeParam");
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_EQ(Find<QSpinBox>("seTimeout")->value(), 120);
    EXPECT_EQ(Find<QComboBox>("cbBaudRate")->currentIndex(), 5);
    EXPECT_EQ(Find<QSpinBox>("seTCPPortCode")->value(), 33);
    EXPECT_EQ(Find<QLineEdit>("edtTCPPortReal")->text().toStdString(), "8241");
}

class LogicDevicePageTest : public PageTest {};

TEST_F(LogicDevicePageTest, ButtonsSetCallAndReadTheFormBack)
{
    Open<TfmLogicDevice>();
    auto* name = Find<QLineEdit>("edtLDName");
    auto* number = Find<QSpinBox>("seLDNumber");
    auto* index = Find<QSpinBox>("seLDIndex");
    auto* count = Find<QLineEdit>("edtLDCount");
    // Every method except SetParamLD answers with this device, so each read-back can be checked
    // against the same values.
    const Props device = {{"LDName", FromUtf8("Касса 2")}, {"LDNumber", 2}, {"LDComNumber", 3}, {"LDBaudrate", 6},
                          {"LDCount", 2}, {"LDIndex", 1}, {"LDComputerName", FromUtf8("host")}, {"LDTimeout", 50}};
    // The order in which WriteForm is expected to set properties; LDNumber is not among them.
    const std::vector<std::string> writeForm = {"set LDName=Касса 2", "set LDBaudrate=6", "set LDComNumber=3",
                                                "set LDComputerName=host", "set LDTimeout=50"};
    auto readBack = [&] {
        EXPECT_EQ(name->text().toStdString(), "Касса 2");
        EXPECT_EQ(number->value(), 2);
        EXPECT_EQ(Find<QComboBox>("cbComNumber")->currentIndex(), 2);
        EXPECT_EQ(Find<QComboBox>("cbBaudRate")->currentIndex(), 6);
        EXPECT_EQ(count->text().toStdString(), "2");
        EXPECT_EQ(index->value(), 1);
        EXPECT_EQ(Find<QLineEdit>("edtComputerName")->text().toStdString(), "host");
        EXPECT_EQ(Find<QSpinBox>("seTimeout")->value(), 50);
    };
    auto clearForm = [&] {
        name->clear();
        number->setValue(0);
        index->setValue(0);
        count->clear();
    };
    // SetParamLD gets no answer, and its row has no read-back check.
    for (const char* method : {"AddLD", "DeleteLD", "GetCountLD", "EnumLD", "GetParamLD", "SetActiveLD", "GetActiveLD"})
        reg->Answer(method, 0, device);
    RunTable({
        {"btnAddLD",
         [&] {
             name->setText(QString::fromUtf8("Касса 2"));
             Find<QComboBox>("cbBaudRate")->setCurrentIndex(6);
             Find<QComboBox>("cbComNumber")->setCurrentIndex(2);
             Find<QLineEdit>("edtComputerName")->setText(QStringLiteral("host"));
             Find<QSpinBox>("seTimeout")->setValue(50);
         },
         [&] {
             // An immediately invoked lambda adds the call to the form's lines.
             auto lines = writeForm;
             lines.push_back("call AddLD=0");
             return lines;
         }(),
         readBack},
        {"btnDeleteLD", [&] { clearForm(); number->setValue(2); }, {"set LDNumber=2", "call DeleteLD=0"}, readBack},
        {"btnGetCountLD", clearForm, {"call GetCountLD=0"}, readBack},
        {"btnEnumLD", [&] { clearForm(); index->setValue(1); }, {"set LDIndex=1", "call EnumLD=0"}, readBack},
        {"btnSetParamLD", {},
         [&] {
             std::vector<std::string> lines = {"set LDNumber=2"};
             lines.insert(lines.end(), writeForm.begin(), writeForm.end());
             lines.push_back("call SetParamLD=0");
             return lines;
         }(),
         {}},
        {"btnGetParamLD", [&] { clearForm(); number->setValue(2); }, {"set LDNumber=2", "call GetParamLD=0"}, readBack},
        {"btnSetActiveLD", [&] { clearForm(); number->setValue(2); }, {"set LDNumber=2", "call SetActiveLD=0"}, readBack},
        {"btnGetActiveLD", clearForm, {"call GetActiveLD=0"}, readBack},
    });
}

TEST_F(LogicDevicePageTest, TheFormIsReadBackWhateverTheResult)
{
    Open<TfmLogicDevice>();
    // A failing code still carries values, and they must reach the form.
    reg->Answer("GetParamLD", 0x33, {{"LDName", FromUtf8("старое")}, {"LDCount", 1}});
    Click("btnGetParamLD");
    EXPECT_EQ(Find<QLineEdit>("edtLDName")->text().toStdString(), "старое");
    EXPECT_EQ(Find<QLineEdit>("edtLDCount")->text().toStdString(), "1");
}

TEST_F(LogicDevicePageTest, TheComputerIsChosenByName)
{
    Open<TfmLogicDevice>();
    Find<QLineEdit>("edtComputerName")->setText(QStringLiteral("old"));
    QString asked;
    {
        // The replacement chooser records the name and the title it receives, then supplies a new
        // name and reports success.
        ScopedBrowseComputer browse([&](QWidget*, QString& name, const QString& title) {
            asked = name + u'|' + title;
            name = QStringLiteral("kassa-host");
            return true;
        });
        Click("btnBrowseComputer");
    }
    EXPECT_EQ(asked.toStdString(), "old|Укажите имя компьютера");
    EXPECT_EQ(Find<QLineEdit>("edtComputerName")->text().toStdString(), "kassa-host");
    // A cancelled choice that changes name must leave the field as it was.
    ScopedBrowseComputer cancel([](QWidget*, QString& name, const QString&) {
        name = QStringLiteral("ignored");
        return false;
    });
    Click("btnBrowseComputer");
    EXPECT_EQ(Find<QLineEdit>("edtComputerName")->text().toStdString(), "kassa-host");
}

TEST_F(LogicDevicePageTest, DevicesLiveInTheVirtualRegister)
{
    // The virtual register starts with one device.
    UseVirtualRegister();
    Open<TfmLogicDevice>();
    Click("btnGetCountLD");
    EXPECT_EQ(Find<QLineEdit>("edtLDCount")->text().toStdString(), "1");
    Find<QLineEdit>("edtLDName")->setText(QString::fromUtf8("Вторая"));
    // Index 4 is COM5; the check after GetActiveLD expects it back.
    Find<QComboBox>("cbComNumber")->setCurrentIndex(4);
    Click("btnAddLD");
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_EQ(Find<QSpinBox>("seLDNumber")->value(), 2);
    EXPECT_EQ(Find<QLineEdit>("edtLDCount")->text().toStdString(), "2");
    Find<QSpinBox>("seLDIndex")->setValue(0);
    Click("btnEnumLD");
    // Enumerating index 0 returns the first device, number 1.
    EXPECT_EQ(Find<QSpinBox>("seLDNumber")->value(), 1);
    Find<QSpinBox>("seLDNumber")->setValue(2);
    // Device 2 is made active, and reading the active device back shows the name and port that
    // were just added.
    Click("btnSetActiveLD");
    Click("btnGetActiveLD");
    EXPECT_EQ(Find<QLineEdit>("edtLDName")->text().toStdString(), "Вторая");
    EXPECT_EQ(Find<QComboBox>("cbComNumber")->currentIndex(), 4);
    // The number field still holds 2 from the read-back, so device 2 is deleted and the count
    // drops back to 1.
    Click("btnDeleteLD");
    EXPECT_EQ(Find<QLineEdit>("edtLDCount")->text().toStdString(), "1");
    Find<QSpinBox>("seLDNumber")->setValue(2);
    Click("btnGetParamLD");
    // Asking for the deleted device afterwards ends with code 0x33.
    EXPECT_EQ(Driver().ResultCode(), 0x33);
}

class FindDevicePageTest : public PageTest {};

TEST_F(FindDevicePageTest, FoundOrNot)
{
    Open<TfmFindDevice>();
    auto* memo = Find<QPlainTextEdit>("Memo");
    // Answers are used in order: first found at COM3 with rate index 6, then -1.
    reg->Answer("FindDevice", 0, {{"ComNumber", 3}, {"BaudRate", 6}});
    reg->Answer("FindDevice", -1);
    RunTable({
        {"btnFind", {}, {"call FindDevice=0"},
         [&] { EXPECT_EQ(memo->toPlainText().toStdString(), "Устройство найдено.\nПорт: COM3, Скорость: 115200"); }},
        {"btnFind", {}, {"call FindDevice=-1"},
         [&] { EXPECT_EQ(memo->toPlainText().toStdString(), "Устройство не найдено."); }},
    });
}

class ConnectionTestPageTest : public PageTest {
protected:
    // Start is enabled again only after Finished has run; the wait processes events for up to 10
    // s.
    void WaitUntilStopped()
    {
        QTRY_VERIFY_WITH_TIMEOUT(Find<QAbstractButton>("btnStart")->isEnabled(), 10000);
    }
    // A label's text read as a number.
    int Label(const char* name) { return Find<QLabel>(name)->text().toInt(); }
};

TEST_F(ConnectionTestPageTest, RepetitionsStopAtAFailureWithStopOnError)
{
    Open<TfmConnectionTest>();
    Find<QCheckBox>("chkStopOnError")->setChecked(true);
    Find<QCheckBox>("chkShortRequest")->setChecked(true);
    // Two good checks, then failures until the test stops (at the first one after time has passed).
    reg->Codes("CheckConnection", {0, 0, 80});
    // The driver is created before the journal is cleared, so only the run's own lines remain.
    Driver();
    journal->clear();
    Click("btnStart");
    // While the test runs, Start and stop-on-error are disabled, but the short request box is not.
    EXPECT_FALSE(Find<QAbstractButton>("btnStart")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("chkStopOnError")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("chkShortRequest")->isEnabled());
    WaitUntilStopped();
    const std::vector<std::string> lines = Taken();
    // At least three setters, three checks and the closing Disconnect.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"set CheckFMConnection=False", "set CheckEJConnection=False", "set StatusCommand=1"}));
    EXPECT_EQ(lines.back(), "call Disconnect=0");
    const int checks = static_cast<int>(reg->CallsOf("CheckConnection").size());
    EXPECT_GE(checks, 3);
    // The three setters come first, so position checks + 2 holds the last check, which must be the
    // one returning 80.
    EXPECT_EQ(lines[static_cast<std::size_t>(checks) + 2], "call CheckConnection=80");
    EXPECT_EQ(Label("lblRepCount"), checks);
    // The first two checks succeed, and every later one counts as an error.
    EXPECT_EQ(Label("lblErrCount"), checks - 2);
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("chkStopOnError")->isEnabled());
    // No use of the driver is held once the run is over.
    EXPECT_FALSE(TDriverUse::InUse());
}

TEST_F(ConnectionTestPageTest, StopEndsTheLoopAndThePrintTestLeavesStartDisabled)
{
    // The C locale fixes the error rate format as "0.00".
    QLocale::setDefault(QLocale::c());
    Open<TfmConnectionTest>();
    reg->Codes("CheckConnection", {0});
    Click("btnStart");
    // Waits until the loop has clearly been running.
    QTRY_VERIFY_WITH_TIMEOUT(reg->CallsOf("CheckConnection").size() >= 5, 10000);
    EXPECT_TRUE(TDriverUse::InUse());
    // The print test enables every button when it ends; a second start must not be possible.
    Click("btnConnectionTest");
    EXPECT_FALSE(Find<QAbstractButton>("btnStart")->isEnabled());
    EXPECT_TRUE(Find<QAbstractButton>("btnStop")->isEnabled());
    Click("btnStop");
    WaitUntilStopped();
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    // Every check returned 0, so no errors are counted.
    EXPECT_EQ(Label("lblErrCount"), 0);
    EXPECT_EQ(Find<QLabel>("lblErrRate")->text().toStdString(), "0.00");
}

TEST_F(ConnectionTestPageTest, ThePrintTestStopsAtTheFirstFailureAndStillCuts)
{
    Open<TfmConnectionTest>();
    // The first print fails, so the row expects a single PrintString followed by the cut.
    reg->Codes("PrintString", {80});
    RunTable({{"btnConnectionTest", {},
               {"set StringForPrinting=Строка для печати", "call PrintString=80", "set CutType=True", "call CutCheck=0"},
               [&] { EXPECT_FALSE(Find<QLineEdit>("edtTime")->text().isEmpty()); }}});
    reg->Reset();
    // After Reset, all 100 prints are expected to run, with CutCheck as the last call.
    Click("btnConnectionTest");
    EXPECT_EQ(reg->CallsOf("PrintString").size(), 100u);
    EXPECT_EQ(reg->CallNames().back(), "CutCheck");
}

TEST_F(ConnectionTestPageTest, DestroyingThePageStopsTheWorker)
{
    Open<TfmConnectionTest>();
    Click("btnStart");
    QTRY_VERIFY_WITH_TIMEOUT(!reg->CallsOf("CheckConnection").empty(), 10000);
    // The page is destroyed while its worker is still looping.
    page.reset();
    // The destructor waited for the loop: no check runs any more.
    const std::size_t calls = reg->CallsOf("CheckConnection").size();
    // Processing events afterwards must add no further checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->CallsOf("CheckConnection").size(), calls);
}

} // namespace
} // namespace quorbin::testing

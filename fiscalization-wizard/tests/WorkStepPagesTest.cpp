/*
 * Tests for the wizard's work-step pages, run against a scripted register and a window fixture.
 * Each test queues register answers with Answer, opens a page and reads its widgets by object
 * name. It then checks what was asked of the driver through Log, DriverCalls and CallsOf, the
 * messages shown through Messages, and the route in Controller().NextPageClass. Where a test loops
 * over cases, it resets the window, the register and the captured dialogs first, so that nothing
 * from an earlier case is consumed or counted. HeldPrinting wraps the device register to hold
 * printing at a chosen line, and Q7Pages adds a writer for chain files.
 */
#include "PageLook.h"
#include "PageWindow.h"
#include "Q7ChainFile.h"
#include "Wait.h"
#include "WizardDriver.h"
#include "fmuBeforeCloseFN.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuCloseFN.h"
#include "fmuEnterSerial.h"
#include "fmuFiscalizationInfo.h"
#include "fmuKKTParamsQ7.h"
#include "fmuOpenRegParamsQ7.h"
#include "fmuRegParamsQ7.h"
#include "fmuSelectClientType.h"
#include "WizardPages.h"
#include "WizardUtils.h"

#include <EditTypingLimit.h>
#include <QComboBox>
#include <QDir>

#include <QtText.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::PageWindow;

using WorkStepPages = PageWindow;

// Wraps a UTF-8 literal as a register value, so the Russian answer texts can be written inline.
vontel::Value Text(const char* utf8) { return vontel::FromUtf8(utf8); }

TEST_F(WorkStepPages, StatusCheckMatrix)
{
    // One row of the status page's expected reaction to an ECR mode and an unsent-message count;
    // failing makes the exchange-status query return error 2 instead of a count.
    struct Case {
        int mode, unsent;
        bool failing;
        const char* text;
        bool red, next, skip;
        std::size_t disconnects;
    };
    // In these rows only mode 4 with no unsent messages and a working query enables Next, and only
    // the unsent row shows Skip. The close-session button is expected to be enabled exactly when
    // the mode is not 4.
    const Case cases[] = {
        {4, 0, false, "Смена закрыта. Все сообщения отправлены в ОФД.", false, true, false, 1},
        {4, 3, false, "Есть неотправленные сообщения для ОФД (3 шт.)", true, false, true, 0},
        {2, 0, false, "Внимание! Смена не закрыта.", true, false, false, 1},
        {2, 3, false, "Внимание! Смена не закрыта.", true, false, false, 0},
        {4, 0, true, "", false, false, false, 1},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh window, an empty answer queue, a cleared call journal and
        // no captured messages, so the counts below belong to this row alone.
        window.reset();
        reg().Reset();
        journal->clear();
        dialogs.messages.clear();
        reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{c.mode}}});
        if (c.failing)
            reg().Answer("FNGetInfoExchangeStatus", 2, {{"ResultCodeDescription", Text("Нет связи")}});
        else
            reg().Answer("FNGetInfoExchangeStatus", 0, {{"MessageCount", vontel::Integer{c.unsent}}});
        Open<TFmCheckStatusBeforeRegistration>();
        // A label such as "4/3" or "4/0 failing" that names the row in any failure output.
        const std::string name = std::to_string(c.mode) + "/" + std::to_string(c.unsent) + (c.failing ? " failing" : "");
        auto* status = Find<QLabel>("lblOFDStatus");
        EXPECT_THAT(status->text().toStdString(), HasSubstr(c.text)) << name;
        // The colour is not checked on the failing row, where the expected text is empty and only
        // the error message matters.
        if (!c.failing) EXPECT_EQ(TextColor(status) == QColor(Qt::red), c.red) << name;
        EXPECT_EQ(NextEnabled(), c.next) << name;
        EXPECT_EQ(Find<QPushButton>("btnSkip")->isVisible(), c.skip) << name;
        EXPECT_EQ(Find<QPushButton>("btnCloseSession")->isEnabled(), c.mode != 4) << name;
        EXPECT_EQ(DriverCalls("Disconnect").size(), c.disconnects) << name;
        // The page shows the error code and the register's description joined as "Ошибка <code>,
        // <description>".
        if (c.failing) EXPECT_THAT(Messages(), ElementsAre("Ошибка 2, Нет связи"));
    }
}

// Both clocks are shown to the second, in the user's own date format, as the difference is counted.
TEST_F(WorkStepPages, StatusCheckShowsBothClocksToTheSecond)
{
    // One locale with the device clock text it must produce from the same register date and time.
    struct Case {
        const char* name;
        QLocale locale;
        const char* device;
    };
    const Case cases[] = {
        {"Russian", QLocale(QLocale::Russian, QLocale::Russia), "01.02.2024 14:05:07"},
        {"C", QLocale::c(), "1 Feb 2024 14:05:07"},
    };
    // The PC clock cannot be predicted, so it is only required to end in hh:mm:ss.
    const QRegularExpression toTheSecond(QStringLiteral("\\d\\d:\\d\\d:\\d\\d$"));
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        window.reset();
        reg().Reset();
        // The register answers date and time separately. The time rides in a Date on 30 Dec 1899,
        // day zero of the OLE date scale, so only its 14:05:07 counts and the page must join it to
        // the date 01.02.2024.
        reg().Answer("GetECRStatus", 0,
                     {{"ECRMode", vontel::Integer{4}},
                      {"Date", vontel::Date{vontel::DateFromParts(2024, 2, 1, 0, 0, 0).value}},
                      {"Time", vontel::Date{vontel::DateFromParts(1899, 12, 30, 14, 5, 7).value}}});
        reg().Answer("FNGetInfoExchangeStatus", 0, {{"MessageCount", vontel::Integer{0}}});
        Open<TFmCheckStatusBeforeRegistration>();
        EXPECT_EQ(Find<QLabel>("lblTimeKKT")->text().toStdString(), c.device) << c.name;
        EXPECT_TRUE(toTheSecond.match(Find<QLabel>("lblTimePC")->text()).hasMatch())
            << c.name << ": " << Find<QLabel>("lblTimePC")->text().toStdString();
    }
    // Restores the default locale so later tests do not inherit the last case's format.
    QLocale::setDefault(QLocale::c());
}

TEST_F(WorkStepPages, UnsentMessagesLeaveAndTheSkipGoesOn)
{
    // The answers are queued in call order: the first pair serves the page's opening with 3 unsent
    // messages, and the second pair serves the refresh click with 0.
    reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{4}}});
    reg().Answer("FNGetInfoExchangeStatus", 0, {{"MessageCount", vontel::Integer{3}}});
    reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{4}}});
    reg().Answer("FNGetInfoExchangeStatus", 0, {{"MessageCount", vontel::Integer{0}}});
    Open<TFmCheckStatusBeforeRegistration>();
    EXPECT_FALSE(NextEnabled());
    Find<QPushButton>("btnUpdataState")->click();
    EXPECT_TRUE(NextEnabled()) << "the queue has left";
    EXPECT_FALSE(Find<QPushButton>("btnSkip")->isVisible());

    // Second half: with the queue still at 3, Skip must lead on to the serial entry anyway.
    window.reset();
    reg().Reset();
    reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{4}}});
    reg().Answer("FNGetInfoExchangeStatus", 0, {{"MessageCount", vontel::Integer{3}}});
    Open<TFmCheckStatusBeforeRegistration>();
    Find<QPushButton>("btnSkip")->click();
    EXPECT_EQ(Controller().NextPageClass, &TfmEnterSerial::staticMetaObject);
}

TEST_F(WorkStepPages, ClosingTheSessionCancelsAnOpenReceiptFirst)
{
    // Only the opening read of mode 2 is consumed here; the reset below drops the two leftover
    // answers and queues the ones the close-session click will read.
    reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{2}}});
    reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{8}}});
    reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{4}}});
    Open<TFmCheckStatusBeforeCloseFN>();
    reg().Reset();
    reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{8}}});
    reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{4}}});
    journal->clear();
    Find<QPushButton>("btnCloseSession")->click();
    // The first read returns mode 8, which draws SysAdminCancelCheck before the report is printed.
    // The final read returns mode 4, after which the page rechecks the exchange status.
    EXPECT_THAT(Log(), ElementsAre("GetECRStatus", "SysAdminCancelCheck", "WaitForPrinting", "PrintReportWithCleaning",
                                   "WaitForPrinting", "GetECRStatus", "FNGetInfoExchangeStatus"));
    EXPECT_EQ(DriverCalls("Disconnect").size(), 2u);
    // The receipt is cancelled with the administrator password 30.
    EXPECT_EQ(vontel::ToInteger(*reg().CallsOf("SysAdminCancelCheck")[0].Input("SysAdminPassword")), 30);
    EXPECT_TRUE(NextEnabled());
}

TEST_F(WorkStepPages, SerialEntry)
{
    // A device without a serial and an empty edit: nothing is written.
    reg().Answer("ReadSerialNumber", 0, {{"SerialNumber", Text("0000000000")}});
    // "0000000000" counts as no serial yet, so the entered-serial label stays hidden and an empty
    // edit writes nothing.
    Open<TfmEnterSerial>();
    EXPECT_FALSE(Find<QLabel>("lblSerialEntered")->isVisible());
    ClickNext();
    EXPECT_TRUE(reg().CallsOf("SetSerialNumber").empty());
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectClientType::staticMetaObject);

    // A scanned code: Enter leaves the third item; Next writes it.
    window.reset();
    reg().Reset();
    reg().Answer("ReadSerialNumber", 0, {{"SerialNumber", Text("")}});
    reg().Answer("ReadSerialNumber", 0, {{"SerialNumber", Text("")}});
    Open<TfmEnterSerial>();
    auto* edit = Find<QLineEdit>("edtSerial");
    // The scanned code carries ';'-separated items and a '#' terminator; the key filter drops '#',
    // and Return keeps only the third item.
    QTest::keyClicks(edit, "12;34;0001234567#");
    EXPECT_EQ(edit->text(), "12;34;0001234567") << "the key filter swallows '#'";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "0001234567");
    ClickNext();
    ASSERT_EQ(reg().CallsOf("SetSerialNumber").size(), 1u);
    EXPECT_EQ(vontel::ToUtf8(vontel::ToText(*reg().CallsOf("SetSerialNumber")[0].Input("SerialNumber"))), "0001234567");
    EXPECT_THAT(Messages(), ElementsAre("Заводской номер успешно введен!\r\nПерезагрузите устройство"));

    // A device with a serial shows its box and greys the edit.
    window.reset();
    reg().Reset();
    reg().Answer("ReadSerialNumber", 0, {{"SerialNumber", Text("0012345678901234")}});
    Open<TfmEnterSerial>();
    // Q7Mode is set after opening, so it is the mode at the time of Next that picks the Q7
    // parameters page as the route.
    Controller().Q7Mode = true;
    EXPECT_TRUE(Find<QLabel>("lblSerialEntered")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>("edtSerial")->isEnabled());
    ClickNext();
    EXPECT_EQ(Controller().NextPageClass, &TfmKKTParamsQ7::staticMetaObject);
}

TEST_F(WorkStepPages, FailingArchiveCloseShowsRedAndHidesQ7)
{
    // Opening for writing creates an empty Q7.ini in the test directory; with it present the page
    // turns Q7Mode on, as the assertion below checks.
    QFile(dir.filePath("Q7.ini")).open(QIODevice::WriteOnly);
    // Result code 0x11 is shown in decimal, hence "17" in the expected status text.
    reg().Answer("FNCloseFiscalMode", 0x11, {{"ResultCodeDescription", Text("Смена открыта")}});
    Open<TfmCloseFN>();
    auto* status = Find<QLabel>("lblStatus");
    ASSERT_TRUE(Controller().Q7Mode);
    EXPECT_EQ(status->text(), "Ошибка при закрытии архива ФН: 17, Смена открыта");
    EXPECT_EQ(TextColor(status), QColor(Qt::red));
    // On failure the Q7 save button and factory-code edit stay hidden even though Q7Mode is on.
    EXPECT_FALSE(Find<QPushButton>("btnSaveQ7")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>("edtQ7FactoryCode")->isVisible());
    EXPECT_EQ(DriverCalls("Disconnect").size(), 1u);
    ClickNext();
    EXPECT_EQ(Controller().NextPageClass, HomePageClass()) << "back to the work types after a failure too";
}

// Each status check leads on its own route, disconnected: registration to the serial entry,
// re-registration to the client type, closing to the cashier's name, which is written before the
// archive closes and must not be empty.
TEST_F(WorkStepPages, StatusChecksLeadOnTheirRoutes)
{
    struct Case {
        // A factory rather than an instance, because every case needs a fresh page for its fresh
        // window.
        std::function<std::unique_ptr<TParamPage>()> make;
        const QMetaObject* next;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TFmCheckStatusBeforeRegistration>(); }, &TfmEnterSerial::staticMetaObject},
        {[] { return std::make_unique<TFmCheckStatusBeforeReRegistration>(); }, &TfmSelectClientType::staticMetaObject},
        {[] { return std::make_unique<TFmCheckStatusBeforeCloseFN>(); }, &TfmBeforeCloseFN::staticMetaObject},
    };
    for (const Case& c : cases) {
        window.reset();
        reg().Reset();
        // Clears the route and parameters left by the previous case.
        Controller() = TController();
        reg().Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{4}}});
        Open<TParamPage>(c.make);
        ASSERT_TRUE(NextEnabled()) << c.next->className();
        // Disconnects are counted before Next so that only the one made on leaving the page is
        // checked.
        const std::size_t disconnects = DriverCalls("Disconnect").size();
        ClickNext();
        EXPECT_EQ(Controller().NextPageClass, c.next) << c.next->className();
        EXPECT_EQ(DriverCalls("Disconnect").size(), disconnects + 1) << c.next->className();
    }

    window.reset();
    reg().Reset();
    Controller() = TController();
    // The cashier's name takes what the register's field holds.
    reg().Answer("GetFieldStruct", 0, {{"FieldType", true}, {"FieldSize", vontel::Integer{21}}});
    Open<TfmBeforeCloseFN>();
    EXPECT_EQ(common::TypingLimit(Find<QLineEdit>("edtCashier")), 21);
    ClickNext();
    EXPECT_THAT(Messages(), ElementsAre("Введите имя и должность кассира"));
    EXPECT_EQ(Controller().NextPageClass, nullptr);
    // The empty name is refused after the field structure is read and before anything is written.
    EXPECT_THAT(Log(), ElementsAre("struct 2..2"));
    Find<QLineEdit>("edtCashier")->setText("Старший кассир Иванов");
    ClickNext();
    EXPECT_THAT(Log(), ::testing::Contains("write 2.30.2=Старший кассир Иванов"));
    EXPECT_EQ(Controller().NextPageClass, &TfmCloseFN::staticMetaObject);
}

// The report page: every line of the report on the register's printer, then fed and cut; the
// same lines saved in Windows-1251 with CR LF under the name the user chose.
TEST_F(WorkStepPages, ReportPagePrintsAndSavesItsLines)
{
    // FirstTime is set on the registration parameters before the report page is opened.
    Controller().RegParams.FirstTime = true;
    // Font metrics answered here give the page its print width and character width.
    reg().Answer("GetFontMetrics", 0, {{"PrintWidth", vontel::Integer{576}}, {"CharWidth", vontel::Integer{12}}});
    reg().Answer("FNGetFiscalizationResult", 0,
                 {{"INN", Text("1234567894")}, {"KKTRegistrationNumber", Text("0000000001012345")}});
    auto* page = Open<TfmFiscalizationInfo>();
    // Lines are split on '\n' so that each can be matched one by one with a printed call and with
    // the saved file.
    const QStringList lines = Find<QPlainTextEdit>("Memo")->toPlainText().split(u'\n');
    ASSERT_GT(lines.size(), 5);
    EXPECT_TRUE(Find<QPlainTextEdit>("Memo")->toPlainText().contains("1234567894"));
    EXPECT_FALSE(Find<QPushButton>("btnSaveQ7")->isVisible()) << "not in Q7 mode";

    reg().Reset();
    const std::size_t disconnects = DriverCalls("Disconnect").size();
    Find<QPushButton>("btnPrintReceipt")->click();
    // Printing runs off the UI thread, so the test waits until the page reports it has finished.
    ASSERT_TRUE(testing::WaitUntil([page] { return !page->Printing(); }));
    std::vector<std::string> printed;
    for (const std::string& call : Log())
        if (call.rfind("print ", 0) == 0) printed.push_back(call.substr(6));
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(printed[i], lines[i].toStdString());
    EXPECT_THAT(Log(), ::testing::Contains("FeedDocument"));
    // The cut comes last, after every line and the feed.
    EXPECT_EQ(Log().back(), "CutCheck");
    EXPECT_EQ(DriverCalls("Disconnect").size(), disconnects + 1);

    // Cancelled, nothing is written; chosen, the lines are.
    Find<QPushButton>("btnSave")->click();
    EXPECT_EQ(dialogs.proposedNames.back(), "Fiscalization.txt");
    EXPECT_EQ(QDir(dir.path()).entryList({"*.txt"}).size(), 0);
    dialogs.fileNames = {dir.filePath("report.txt")};
    Find<QPushButton>("btnSave")->click();
    QFile saved(dir.filePath("report.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Each line, the last included, ends in CR LF, and the whole text is encoded as CP1251.
    EXPECT_EQ(saved.readAll(), common::QStringToCp1251(lines.join("\r\n") + "\r\n"));
    EXPECT_THAT(Messages(), ElementsAre());
}

// A register that holds each line printed until the test lets it go.
class HeldPrinting : public vontel::Register {
public:
    explicit HeldPrinting(std::shared_ptr<vontel::Register> inner) : fInner(std::move(inner)) {}
    // Runs on the printing thread; each PrintString is counted, then spun on until released, and
    // only then is it passed to the wrapped register.
    void Execute(const vontel::Request& request, vontel::Answer& answer) override
    {
        if (request.method == vontel::MethodId::PrintString) {
            ++printing;
            while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        fInner->Execute(request, answer);
    }
    // Atomics, because the printing thread writes them while the test thread reads them.
    std::atomic<int> printing{0};
    std::atomic<bool> released{false};

private:
    std::shared_ptr<vontel::Register> fInner;
};

TEST_F(WorkStepPages, ReportPrintingKeepsTheWindowFreeAndStopsOnTheButton)
{
    reg().Answer("GetFontMetrics", 0, {{"PrintWidth", vontel::Integer{576}}, {"CharWidth", vontel::Integer{12}}});
    auto* page = Open<TfmFiscalizationInfo>();
    auto held = std::make_shared<HeldPrinting>(device);
    // From here on the driver's calls go through the holding wrapper to the same device.
    Driver().setLink(std::make_shared<vontel::DirectLink>(held));
    reg().Reset();

    auto* print = Find<QPushButton>("btnPrintReceipt");
    print->click();
    // The first line is now held, so the printing is known to be in progress.
    ASSERT_TRUE(testing::WaitUntil([&] { return held->printing == 1; }));
    EXPECT_TRUE(page->Printing());
    EXPECT_EQ(print->text(), "Остановить печать");
    EXPECT_FALSE(window->NextButton()->isEnabled()) << "the driver is the printing's";
    // Stop is pressed while the first line is still held, and only then is the line released. The
    // page must then print no second line and skip the feed.
    print->click(); // stop
    held->released = true;
    ASSERT_TRUE(testing::WaitUntil([page] { return !page->Printing(); }));
    EXPECT_EQ(held->printing, 1) << "no line after the stop";
    EXPECT_TRUE(reg().CallsOf("FeedDocument").empty());
    EXPECT_THAT(Messages(), ElementsAre()) << "a stop the user asked for is not an error";
    EXPECT_EQ(print->text(), "Распечатать чек для регистрации в ЛК ОФД");
    EXPECT_TRUE(window->NextButton()->isEnabled());
}

class Q7Pages : public PageWindow {
protected:
    // Writes a chain file with the given INN and RNM into the test directory and returns its path
    // for the file dialog. EXPECT rather than ASSERT lets the caller carry on.
    QString WriteFile(const QString& name, const QString& inn, const QString& rnm)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testing::WriteQ7ChainFile(path, inn, rnm));
        return path;
    }
};

TEST_F(Q7Pages, CancelStaysAndWritesNothing)
{
    Controller().Q7Mode = true;
    Open<TfmKKTParamsQ7>();
    // No file name is queued, so Next meets a cancelled save dialog and the window stays on its
    // first page with nothing written.
    ClickNext();
    EXPECT_EQ(Controller().CurrentPage, window->Pages().GetItem(0));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.txt"}).size(), 0);
    ASSERT_EQ(dialogs.proposedNames.size(), 1u);
    EXPECT_THAT(dialogs.proposedNames[0].toStdString(), HasSubstr("_04_"));
}

TEST_F(Q7Pages, TheChainsFileIsCheckedBeforeItIsTaken)
{
    const QString serial = "0012345678901234";
    const std::string good = MakeRNM("1", "1234567894", serial).toStdString();
    // Confirms that the RNM built for this INN and serial passes the page's own check, so the
    // refusals below come from the mismatched values alone.
    ASSERT_TRUE(CheckRNM(QString::fromStdString(good), "1234567894", serial)) << good;
    struct Case {
        std::string inn, rnm;
        const char* message;
    };
    const Case cases[] = {
        {"1234567890", good, "Введен некорректный ИНН!"},
        {"1234567894", "0000000001012345", "Введен некорректный РНМ для данной ККТ"},
    };
    for (const Case& c : cases) {
        window.reset();
        reg().Reset();
        dialogs.messages.clear();
        Controller() = TController();
        reg().Answer("ReadSerialNumber", 0, {{"SerialNumber", Text("0012345678901234")}});
        dialogs.fileNames.push_back(WriteFile("reg.txt", QString::fromStdString(c.inn), QString::fromStdString(c.rnm)));
        Open<TfmOpenRegParamsQ7>();
        ClickNext();
        EXPECT_THAT(Messages(), ElementsAre(c.message)) << c.inn;
        EXPECT_EQ(Controller().RegParams.INN, "") << "nothing taken from a refused file";
        EXPECT_EQ(Controller().NextPageClass, nullptr);
    }
    // A sound file is taken, with the extended work mode from its signs.
    window.reset();
    reg().Reset();
    dialogs.messages.clear();
    Controller() = TController();
    // The FN serial is read from the register, while the OFD server and work-mode signs come from
    // the chain file.
    reg().Answer("FNGetSerial", 0, {{"SerialNumber", Text("9999078900001234")}});
    reg().Answer("ReadSerialNumber", 0, {{"SerialNumber", Text("0012345678901234")}});
    dialogs.fileNames.push_back(WriteFile("reg.txt", "1234567894", QString::fromStdString(good)));
    Open<TfmOpenRegParamsQ7>();
    ClickNext();
    EXPECT_THAT(Messages(), ElementsAre());
    EXPECT_EQ(Controller().RegParams.INN, "1234567894");
    EXPECT_EQ(Controller().RegParams.FNSerial, "9999078900001234");
    EXPECT_EQ(Controller().RegParams.OFDServer, "ofd.example:7777");
    // 0b0101 is 5: bits 0 and 2 set.
    EXPECT_EQ(Controller().RegParams.WorkModeEx, 0b0101) << "excise goods and lottery, nothing else";
}

TEST_F(Q7Pages, RegistrationValues)
{
    // Without FirstTime the reason-code box is shown.
    Controller().RegParams.FirstTime = false;
    auto* page = Open<TfmRegParamsQ7>();
    EXPECT_TRUE(Find<QComboBox>("cbbReasonCode")->isVisible());
    ClickNext();
    EXPECT_THAT(Messages(), ElementsAre("Введите ФИО кассира!"));
    Find<QLineEdit>("edtCashierName")->setText("Иванов");
    Find<QLineEdit>("edtCashierPosition")->setText("Кассир");
    // Both a short number and a blank one are refused, and Next takes no route.
    for (const char* wrong : {"123", "   "}) {
        Find<QLineEdit>("edtCashierINN")->setText(wrong);
        ClickNext();
        EXPECT_EQ(Messages().back(), "Некорректный ИНН кассира!") << '"' << wrong << "\": blanks are no INN either";
        EXPECT_EQ(Controller().NextPageClass, nullptr);
    }
    // The leading blank is trimmed before the check, and the trimmed value is the one stored.
    Find<QLineEdit>("edtCashierINN")->setText(" 500100732259");
    Find<QComboBox>("cbbReasonCode")->setCurrentIndex(1);
    ClickNext();
    // The stored cashier is the position, a space, then the name.
    EXPECT_EQ(Controller().RegParams.Cashier, "Кассир Иванов");
    EXPECT_EQ(Controller().RegParams.CashierINN, "500100732259") << "sent as it was checked";
    // Combo index 1 is stored as reason code 3.
    EXPECT_EQ(Controller().RegParams.ReasonCode, 3);
    EXPECT_EQ(Controller().RegParams.FFD, 0);
    EXPECT_EQ(Controller().RegParams.TaxOfficeURL, "www.nalog.gov.ru");

    // The same route shown again keeps its reason; the next route starts from the first.
    page->FormShow();
    EXPECT_EQ(Find<QComboBox>("cbbReasonCode")->currentIndex(), 1);
    // ClearRegParams starts a new route, and the reason box goes back to its first item on the
    // next show.
    Controller().ClearRegParams();
    page->FormShow();
    EXPECT_EQ(Find<QComboBox>("cbbReasonCode")->currentIndex(), 0);
}

} // namespace
} // namespace pellingo

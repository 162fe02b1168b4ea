// The work routes of the whole wizard (its own page list, from the connect page and the serial
// search) against the emulator program on a pseudo-terminal: a registration through every page, a
// re-registration with a new fiscal storage, the report on settlements and the archive close, each
// seen in the register's state file; the report saved as text; the Q7 route and its three files.
#include "EmulatorProcess.h"
#include "Q7ChainFile.h"
#include "QtPrinters.h"
#include "RegisterPause.h"
#include "Wait.h"
#include "WizardDriver.h"
#include "WizardUtils.h"
#include "fmuBeforeCloseFN.h"
#include "fmuCalculationStateReport.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuCloseFN.h"
#include "fmuConnectDevice.h"
#include "fmuEnterSerial.h"
#include "fmuFFD.h"
#include "fmuFinalMessage.h"
#include "fmuFiscalizationBefore.h"
#include "fmuFiscalizationInfo.h"
#include "fmuINN.h"
#include "fmuKKTParamsQ7.h"
#include "fmuMain.h"
#include "fmuOFDParams.h"
#include "fmuOpenRegParamsQ7.h"
#include "fmuRegParamsQ7.h"
#include "fmuSearchDevice.h"
#include "fmuSelectClientType.h"
#include "fmuSelectPortType.h"
#include "fmuSelectWorkType.h"
#include "fmuUserParams.h"
#include "fmuWorkMode.h"
#include "untController.h"

#include <DeviceState.h>
#include <Journal.h>
#include <Dialogs.h>
#include <EditTypingLimit.h>
#include <FNStorage.h>
#include <PortMap.h>
#include <QtText.h>
#include <Registry.h>
#include <VirtualRegister.h>
#include <VontelTesting.h>
#include <WaitHook.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <iostream>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::WaitUntil;

constexpr int kCom = 7;
const QString kINN = QStringLiteral("1234567894");

// The driver's journal that also tells when the thread that set a report line goes on to wait for
// the register: the serial port's wait for input runs what that thread handed it just before it
// blocks.
class LineWaitJournal : public vontel::MemoryJournal {
public:
    void OnSet(vontel::PropertyId id, const vontel::Value& value) override
    {
        MemoryJournal::OnSet(id, value);
        if (id == vontel::PropertyId::StringForPrinting)
            halvex::SetBeforeWait([waiting = waiting_] { *waiting = true; });
    }
    bool Waiting() const { return *waiting_; }

private:
    std::shared_ptr<std::atomic<bool>> waiting_ = std::make_shared<std::atomic<bool>>(false);
};

class WorkRoutes : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        // The wizard as on an operator's computer (the report's dates dd.MM.yyyy), whatever locale
        // the test runs under.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        std::filesystem::create_directories(dir_ / "emulator");
        std::filesystem::create_directories(dir_ / "program");
        std::filesystem::create_directories(dir_ / "files");
        Controller() = TController();
    }
    void TearDown() override
    {
        window.reset();
        emulator.reset();
        QLocale::setDefault(QLocale::system());
        IsolatedState::TearDown();
    }
    // The register served, its state seeded first; the wizard's window over its own page list.
    void Start(const std::function<void(emu::DeviceState&)>& seed, bool q7)
    {
        emu::VirtualRegister(StatePath()).Update(seed);
        emulator = std::make_unique<emu::EmulatorProcess>(
            std::vector<std::string>{"--name", "wiz", "--state-dir", dir_ / "emulator", "--control", dir_ / "control"});
        common::PortMap().SetTarget(kCom, emulator->SlavePath());
        if (q7) QFile(Program("Q7.ini")).open(QIODevice::WriteOnly);
        TfmMain::Options options;
        options.programDir = Program("");
        window = std::make_unique<TfmMain>(options);
        window->show();
    }
    std::string StatePath() const { return dir_ / "emulator/wiz.db"; }
    // Hands the emulator a line of its control file (written aside, renamed into place).
    void Control(const std::string& line) const
    {
        const std::filesystem::path ready = dir_ / "control", aside = dir_ / "control.new";
        std::ofstream(aside) << line << "\n";
        std::filesystem::rename(aside, ready);
        ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(ready); })) << "the emulator took " << line;
    }
    QString Program(const char* name) const { return QString::fromStdString(dir_ / (std::string("program/") + name)); }
    QString File(const char* name) const { return QString::fromStdString(dir_ / (std::string("files/") + name)); }
    // The register's state as its database holds it.
    emu::DeviceState State() const { return emu::ReadRegisterState(StatePath()); }
    static vontel::Integer Int(const emu::DeviceState& s, const char* name)
    {
        const auto it = s.values.find(name);
        return it == s.values.end() ? 0 : vontel::ToInteger(it->second);
    }

    TParamPage* Shown() const { return window->Pages().GetItem(window->PageIndex()); }
    // The page shown is Page, or the boxes shown say why not.
    template <class Page>
    bool On() const
    {
        const bool on = Shown()->metaObject()->inherits(&Page::staticMetaObject);
        EXPECT_TRUE(on) << "on " << Shown()->metaObject()->className() << " instead of "
                        << Page::staticMetaObject.className() << "; boxes: " << ::testing::PrintToString(Messages());
        // A look at every page: PELLINGO_PAGE_SHOTS names a folder for a picture of each one reached.
        if (const char* shots = std::getenv("PELLINGO_PAGE_SHOTS"); on && shots) {
            QCoreApplication::processEvents(); // the page laid out
            window->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots).arg(++shot, 2, 10, QLatin1Char('0'))
                                    .arg(Page::staticMetaObject.className()).remove("pellingo::"));
        }
        return on;
    }
    template <class Widget>
    Widget* Find(const char* name) const
    {
        auto* w = Shown()->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Type(const char* edit, const QString& text) { Find<QLineEdit>(edit)->setText(text); }
    void ClickNext()
    {
        ASSERT_TRUE(window->NextButton()->isEnabled()) << Shown()->metaObject()->className();
        window->NextButton()->click();
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.messages) texts.push_back(m.text.toStdString());
        return texts;
    }
    std::vector<std::string> TakeMessages()
    {
        auto texts = Messages();
        dialogs.messages.clear();
        return texts;
    }

    // From the connect page through the port type and the serial search to the work types.
    void ConnectToTheRegister()
    {
        ASSERT_TRUE(On<TfmConnectDevice>());
        ClickNext();
        ASSERT_TRUE(On<TfmSelectPortType>());
        Find<QListWidget>("listBox")->setCurrentRow(0);
        ClickNext();
        ASSERT_TRUE(On<TfmSearchDevice>());
        auto* list = Find<QListWidget>("lvDevices");
        QListWidgetItem* found = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->data(Qt::UserRole).toInt() == kCom) found = list->item(i);
                return found != nullptr;
            },
            60000));
        list->setCurrentItem(found);
        ClickNext();
        ASSERT_TRUE(On<TfmSelectWorkType>());
    }
    void ChooseWork(int item)
    {
        Find<QListWidget>("listBox")->setCurrentRow(item);
        ClickNext();
    }
    // The status check finds the session closed and nothing waiting for the OFD.
    void PassTheStatusCheck()
    {
        EXPECT_TRUE(Find<QLabel>("lblOFDStatus")->text().startsWith("Смена закрыта. Все сообщения отправлены в ОФД."))
            << Find<QLabel>("lblOFDStatus")->text().toStdString();
        ClickNext();
    }
    // Client type, format version, OFD, user, numbers, tax systems (or what workMode chooses),
    // preview, run, report page.
    void RegistrationData(const QString& serial, bool firstTime, const std::function<void()>& workMode = {})
    {
        ASSERT_TRUE(On<TfmSelectClientType>());
        Find<QListWidget>("listBox")->setCurrentRow(0);
        ClickNext();
        ASSERT_TRUE(On<TfmFFD>());
        ClickNext();
        ASSERT_TRUE(On<TfmOFDParams>());
        Type("edtOFDServer", "ofd.lorvik.test");
        Type("edtOFDPort", "7790");
        Type("edtOFDName", "ОФД Лорвик");
        Type("edtOFDUrl", "ofd.lorvik.test");
        Type("edtINNOFD", "7704358518");
        Type("edtTaxOfficeURL", "www.nalog.gov.ru");
        ClickNext();
        ASSERT_TRUE(On<TfmUserParams>());
        Type("edtUser", "ООО Ромашка");
        Type("edtOperator", "Иванов");
        Type("edtAddress", "Москва, ул. Лесная, 1");
        Type("edtPaymentPlace", "Торговый зал");
        Type("edtSenderEmail", "shop@lorvik.test");
        ClickNext();
        ASSERT_TRUE(On<TfmINN>());
        if (firstTime) {
            Type("edtINN", kINN);
            Type("edtRNM", MakeRNM("1", kINN, serial));
        } else {
            EXPECT_EQ(Find<QLineEdit>("edtINN")->text(), kINN) << "the device's numbers on a re-registration";
        }
        ClickNext();
        ASSERT_TRUE(On<TfmWorkMode>());
        if (workMode)
            workMode();
        else
            Find<QCheckBox>("chkTax1")->setChecked(true);
        ClickNext();
        ASSERT_TRUE(On<TfmFiscalizationBefore>());
        EXPECT_THAT(Find<QPlainTextEdit>("Memo")->toPlainText().toStdString(), ::testing::HasSubstr(serial.toStdString()));
        ClickNext();
        ASSERT_TRUE(On<TfmFiscalizationInfo>());
    }
    // The report page's buttons, then the final page back to the connect page.
    void ReportPrintedAndSaved(const QString& fileName)
    {
        Find<QPushButton>("btnPrintReceipt")->click();
        auto* page = dynamic_cast<TfmFiscalizationInfo*>(Shown());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitUntil([page] { return !page->Printing(); }));
        dialogs.fileNames = {fileName};
        Find<QPushButton>("btnSave")->click();
        EXPECT_THAT(TakeMessages(), IsEmpty());
        ClickNext();
        ASSERT_TRUE(On<TfmFinalMessage>());
        ClickNext();
    }

    std::unique_ptr<emu::EmulatorProcess> emulator;
    mutable int shot = 0;
    common::RecordingDialogs dialogs;
    common::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<TfmMain> window;
};

// The report saved after the registration; {…} stands for the run's own value, right-aligned.
constexpr char kRegistrationReport[] = R"(              ОТЧЕТ О РЕГИСТРАЦИИ
Дата, Время:{date}
Номер ФД:{document}
ФПД:{sign}
РНМ ККТ:                        0000000001042469
ЗН ККТ:                             LV0012345678
ЗН ФН:                          9999078900012345
Пользователь:                        ООО Ромашка
ИНН пользователя:                     1234567894
Кассир:                                   Иванов
Адрес расчета:             Москва, ул. Лесная, 1
Место расчета:                      Торговый зал
E-mail отправит.:               shop@lorvik.test
Сайт налог. органа:             www.nalog.gov.ru
Версия ФФД:                              ФФД 1.2
Имя ОФД:                              ОФД Лорвик
ИНН ОФД:                              7704358518
Сайт ОФД:                        ofd.lorvik.test
Системы налогообложения
 [УСН доход]
Режим работы
Признак агента
 Нет
)";
constexpr int kReportWidth = 48;

// The report's bytes as saved: the register's values of the registration in place, Windows-1251,
// CR LF.
QByteArray ExpectedReport(const emu::DeviceState& s, int registration)
{
    const auto d = emu::FNRegistrationDocument(s, registration);
    EXPECT_TRUE(d.has_value());
    if (!d) return {};
    const std::pair<QString, QString> values[] = {
        {"{date}", QDateTime::fromSecsSinceEpoch(d->time).toString("dd.MM.yyyy HH:mm:ss")},
        {"{document}", QString::number(d->number)},
        {"{sign}", QString::number(d->sign)},
    };
    QStringList lines = QString::fromUtf8(kRegistrationReport).split(u'\n');
    for (QString& line : lines)
        for (const auto& [name, value] : values)
            if (const int at = line.indexOf(name); at >= 0) line = line.left(at) + value.rightJustified(kReportWidth - at);
    return common::QStringToCp1251(lines.join("\r\n"));
}

TEST_F(WorkRoutes, RegistrationReRegistrationSettlementsAndArchiveClose)
{
    Start([](emu::DeviceState& s) { s.serialNumber = "0000000000000000"; }, false);
    const QString serial = QStringLiteral("LV0012345678");

    // A new registration through every page; the serial comes from a scanner.
    ConnectToTheRegister();
    ChooseWork(0);
    ASSERT_TRUE(On<TFmCheckStatusBeforeRegistration>());
    PassTheStatusCheck();
    ASSERT_TRUE(On<TfmEnterSerial>());
    auto* edit = Find<QLineEdit>("edtSerial");
    ASSERT_TRUE(edit->isEnabled()) << "the register has no serial yet";
    edit->setText("12;34;" + serial);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), serial);
    ClickNext();
    EXPECT_THAT(TakeMessages(), ElementsAre("Заводской номер успешно введен!\r\nПерезагрузите устройство"));
    RegistrationData(serial, true);

    // The register goes silent: the report's printing gives up at the first line it gets no
    // answer to, after the connection's own time-out, while the window goes on serving its events.
    Control("silence 1000");
    auto* info = dynamic_cast<TfmFiscalizationInfo*>(Shown());
    ASSERT_NE(info, nullptr);
    auto* print = Find<QPushButton>("btnPrintReceipt");
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    print->click();
    EXPECT_TRUE(info->Printing());
    EXPECT_EQ(print->text(), "Остановить печать");
    EXPECT_FALSE(window->NextButton()->isEnabled()) << "the driver is the printing's";
    if (const char* shots = std::getenv("PELLINGO_PAGE_SHOTS")) {
        QCoreApplication::processEvents();
        window->grab().save(QStringLiteral("%1/silent-register-printing.png").arg(shots));
    }
    ASSERT_TRUE(WaitUntil([info] { return !info->Printing(); }, 30000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(ticks, elapsed / 20 / 2) << "the window's events went on while it printed (" << elapsed << " ms)";
    EXPECT_THAT(TakeMessages(), ElementsAre("Ошибка -1, Нет связи"));
    EXPECT_EQ(print->text(), "Распечатать чек для регистрации в ЛК ОФД");
    EXPECT_TRUE(window->NextButton()->isEnabled());
    std::cerr << "silent print ended after " << elapsed << " ms\n";

    // "Остановить печать" pressed while the first line waits for the silent register ends that wait
    // at once (within 0.6 s), on a connection whose time-out alone would wait a minute. The register
    // may have taken the line: the wizard says which one, and never sends it again.
    const vontel::Integer connectionTimeout = Driver().Timeout();
    Driver().setTimeout(60000);
    auto journal = std::make_shared<LineWaitJournal>();
    Driver().setJournal(journal);
    print->click();
    // Not as soon as the line is handed over: before its wait begins, the stop would end the
    // printing without the wait ever being what it ends.
    ASSERT_TRUE(WaitUntil([&journal] { return journal->Waiting(); })) << "the first line waits for the register";
    clock.restart();
    print->click();
    ASSERT_TRUE(WaitUntil([info] { return !info->Printing(); }, 30000));
    EXPECT_LT(clock.elapsed(), 600) << "the stop waited for the line's time-out";
    const std::vector<std::string> calls = journal->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PrintString"), 1);
    Driver().setJournal(nullptr);
    Driver().setTimeout(connectionTimeout);
    EXPECT_THAT(TakeMessages(), ElementsAre("Печать остановлена до ответа ККТ на строку:\r\nОТЧЕТ О РЕГИСТРАЦИИ\r\n"
                                            "ККТ могла ее напечатать."));
    EXPECT_EQ(print->text(), "Распечатать чек для регистрации в ЛК ОФД");
    Control("clear");

    // A register that stops a while as the report prints never gets a line twice. Held as a line
    // goes out, it answers that line's ENQ only once the next call has begun: still no line twice,
    // and that call is answered.
    QStringList reportLines = Find<QPlainTextEdit>("Memo")->toPlainText().split(u'\n');
    for (QString& line : reportLines) line.remove(u'\r');
    using testing::PauseAt;
    for (const auto& [before, pauseMs, at] : {std::tuple{3, 1000, PauseAt::Anywhere}, {8, 1250, PauseAt::Anywhere},
                                              {14, 1500, PauseAt::Anywhere}, {5, 1250, PauseAt::LineStart}})
        testing::PrintsEachLineOnceThroughAPause(Driver(), reportLines, emulator->Pid(), dir_ / "emulator/wiz.tape", before,
                                                 pauseMs, at);

    ReportPrintedAndSaved(File("registration.txt"));
    emu::DeviceState s = State();
    EXPECT_EQ(s.serialNumber, serial.toStdString());
    EXPECT_TRUE(emu::FNRegistered(s));
    EXPECT_EQ(emu::FNRegistrationCount(s), 1);
    EXPECT_EQ(s.inn, kINN.toStdString());
    const std::string firstStorage = emu::FNSerialOf(s);
    QFile saved(File("registration.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(common::Cp1251ToQString(saved.readAll()), common::Cp1251ToQString(ExpectedReport(s, 1)));

    // A re-registration with a new storage.
    ASSERT_TRUE(On<TfmConnectDevice>());
    ConnectToTheRegister();
    ChooseWork(2);
    ASSERT_TRUE(On<TFmCheckStatusBeforeReRegistration>());
    PassTheStatusCheck();
    RegistrationData(serial, false);
    EXPECT_THAT(Find<QLabel>("lbl1")->text().toStdString(), ::testing::StartsWith("Произведена перерегистрация"));
    ReportPrintedAndSaved(File("reregistration.txt"));
    s = State();
    EXPECT_EQ(emu::FNRegistrationCount(s), 2);
    EXPECT_NE(emu::FNSerialOf(s), firstStorage) << "a new storage";
    EXPECT_EQ(emu::FNRegistrationDocument(s, 2)->Int("RegistrationReasonCode"), 1);

    // The report on the state of settlements, back to the work types.
    ConnectToTheRegister();
    ChooseWork(3);
    ASSERT_TRUE(On<TfmCalculationStateReport>());
    ClickNext();
    EXPECT_THAT(TakeMessages(), ElementsAre("Отчет успешно распечатан"));
    ASSERT_TRUE(On<TfmSelectWorkType>());
    s = State();
    const auto report = emu::FindFNDocument(s, s.documentNumber);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->type, emu::kFNCalculationReport);

    // The archive closed with the cashier's name, back to the work types.
    ChooseWork(4);
    ASSERT_TRUE(On<TFmCheckStatusBeforeCloseFN>());
    PassTheStatusCheck();
    ASSERT_TRUE(On<TfmBeforeCloseFN>());
    // The register's cashier names hold 21 characters: a longer name pasted is cut as it is put
    // in, and a tip says why.
    auto* cashier = Find<QLineEdit>("edtCashier");
    EXPECT_EQ(common::TypingLimit(cashier), 21);
    cashier->setFocus();
    QApplication::clipboard()->setText("Старший кассир Петров П.П.");
    QTest::keyClick(cashier, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cashier->text(), "Старший кассир Петров");
    EXPECT_EQ(QToolTip::text(), "Поле вмещает не более 21 симв.");
    ClickNext();
    EXPECT_THAT(TakeMessages(), IsEmpty());
    ASSERT_TRUE(On<TfmCloseFN>());
    EXPECT_EQ(Find<QLabel>("lblStatus")->text(), "Архив ФН успешно закрыт ");
    EXPECT_FALSE(Find<QPushButton>("btnSaveQ7")->isVisible()) << "not in Q7 mode";
    ClickNext();
    ASSERT_TRUE(On<TfmSelectWorkType>());
    s = State();
    EXPECT_TRUE(emu::FNClosed(s));
    EXPECT_EQ(emu::FindFNDocument(s, s.documentNumber)->type, emu::kFNCloseFiscalMode);
    EXPECT_EQ(vontel::ToUtf8(vontel::ToText(s.tableCells.at({2, 30, 2}))), "Старший кассир Петров");
    EXPECT_THAT(Messages(), IsEmpty());
}

// A register of the family that takes the extended work mode and the agent sign as tags keeps them
// in its fiscal storage only: a re-registration changing nothing registers them again.
TEST_F(WorkRoutes, ReRegistrationChangingNothingKeepsTheModesAndTheAgentSign)
{
    Start([](emu::DeviceState&) {}, false);
    const QString serial = QString::fromStdString(emu::DeviceState().serialNumber);

    ConnectToTheRegister();
    ChooseWork(0);
    ASSERT_TRUE(On<TFmCheckStatusBeforeRegistration>());
    PassTheStatusCheck();
    ASSERT_TRUE(On<TfmEnterSerial>());
    ClickNext();
    RegistrationData(serial, true, [this] {
        EXPECT_FALSE(Find<QCheckBox>("chkWorkModeEx4")->isEnabled()) << "that family has no tag for marked goods";
        Find<QCheckBox>("chkTax1")->setChecked(true);
        Find<QCheckBox>("chkWorkModeEx2")->setChecked(true); // lottery
        Find<QCheckBox>("chkAgent2")->setChecked(true);      // payment agent
    });
    ClickNext();
    ASSERT_TRUE(On<TfmFinalMessage>());
    ClickNext();

    ConnectToTheRegister();
    ChooseWork(1);
    ASSERT_TRUE(On<TFmCheckStatusBeforeReRegistration>());
    PassTheStatusCheck();
    RegistrationData(serial, false, [this] {
        EXPECT_TRUE(Find<QCheckBox>("chkTax1")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>("chkWorkModeEx2")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>("chkAgent2")->isChecked());
    });
    const QString report = Find<QPlainTextEdit>("Memo")->toPlainText();
    EXPECT_THAT(report.toStdString(), ::testing::HasSubstr("Признак агента\n [Плат. агент]"));
    EXPECT_THAT(report.toStdString(), ::testing::HasSubstr(" [Проведение лотереи]"));
    EXPECT_THAT(Messages(), IsEmpty());

    const emu::DeviceState s = State();
    ASSERT_EQ(emu::FNRegistrationCount(s), 2);
    const auto again = emu::FNRegistrationDocument(s, 2);
    EXPECT_EQ(again->type, emu::kFNReregistration);
    EXPECT_EQ(again->Int("WorkModeEx"), 4);
    EXPECT_EQ(again->Int("AgentSign"), 4);
    EXPECT_EQ(again->Int("TaxType"), 2);
}

// In Q7 mode the registration takes the chain's file and the routes write the three files: the
// device's parameters, the registration report and the archive close report.
TEST_F(WorkRoutes, Q7RouteWritesItsThreeFiles)
{
    Start([](emu::DeviceState&) {}, true);
    const QString serial = QString::fromStdString(emu::DeviceState().serialNumber);
    ASSERT_TRUE(Controller().Q7Mode);
    ASSERT_TRUE(testing::WriteQ7ChainFile(File("chain.txt"), kINN, MakeRNM("1", kINN, serial)));

    ConnectToTheRegister();
    ChooseWork(0);
    ASSERT_TRUE(On<TFmCheckStatusBeforeRegistration>());
    PassTheStatusCheck();
    ASSERT_TRUE(On<TfmEnterSerial>());
    EXPECT_TRUE(Find<QLabel>("lblSerialEntered")->isVisible());
    ClickNext();
    ASSERT_TRUE(On<TfmKKTParamsQ7>());
    Type("edtFactoryCode", "77");
    dialogs.fileNames = {File("params.txt")};
    ClickNext();
    ASSERT_TRUE(On<TfmOpenRegParamsQ7>());
    dialogs.fileNames = {File("chain.txt")};
    ClickNext();
    ASSERT_TRUE(On<TfmRegParamsQ7>());
    Type("edtCashierName", "Иванов");
    Type("edtCashierPosition", "Кассир");
    ClickNext();
    ASSERT_TRUE(On<TfmFiscalizationBefore>());
    ClickNext();
    ASSERT_TRUE(On<TfmFiscalizationInfo>());
    ASSERT_TRUE(Find<QPushButton>("btnSaveQ7")->isVisible());
    dialogs.fileNames = {File("registration.txt")};
    Find<QPushButton>("btnSaveQ7")->click();
    ClickNext();
    ASSERT_TRUE(On<TfmFinalMessage>());
    ClickNext();
    emu::DeviceState s = State();
    EXPECT_EQ(emu::FNRegistrationCount(s), 1);
    EXPECT_EQ(s.inn, kINN.toStdString());
    EXPECT_EQ(emu::FNRegistrationDocument(s, 1)->Int("WorkModeEx"), 0b0101) << "excise goods and lottery";

    ConnectToTheRegister();
    ChooseWork(4);
    PassTheStatusCheck();
    ASSERT_TRUE(On<TfmBeforeCloseFN>());
    Type("edtCashier", "Кассир Иванов");
    ClickNext();
    ASSERT_TRUE(On<TfmCloseFN>());
    ASSERT_TRUE(Find<QPushButton>("btnSaveQ7")->isVisible());
    Type("edtQ7FactoryCode", "77");
    dialogs.fileNames = {File("close.txt")};
    Find<QPushButton>("btnSaveQ7")->click();
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_TRUE(emu::FNClosed(State()));

    // The names proposed carry the document type, the factory code and the serial.
    ASSERT_EQ(dialogs.proposedNames.size(), 3u);
    const char* const types[] = {"_04_77_", "_01_77_", "_03_77_"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(dialogs.proposedNames[i].toStdString(), ::testing::HasSubstr(types[i]));
        EXPECT_THAT(dialogs.proposedNames[i].toStdString(), ::testing::EndsWith(serial.toStdString() + ".txt"));
    }
    auto lines = [this](const char* name) {
        QFile f(File(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return common::Cp1251ToQString(f.readAll()).split(QStringLiteral("\r\n"));
    };
    const QStringList params = lines("params.txt");
    EXPECT_EQ(params.value(0), "Параметры ФР");
    EXPECT_EQ(params.value(2), "Код завода: 77");
    EXPECT_EQ(params.value(3), "зав. номер ККТ: " + serial);
    const QStringList registration = lines("registration.txt");
    EXPECT_EQ(registration.value(0), "Отчёт о регистрации");
    EXPECT_EQ(registration.value(4), "ИНН пользователя: " + kINN);
    EXPECT_TRUE(registration.contains("кассир: Кассир Иванов")) << registration.join('|').toStdString();
    const QStringList close = lines("close.txt");
    EXPECT_EQ(close.value(0), "Отчёт о закрытии архива");
    EXPECT_EQ(close.value(6), "ИНН пользователя: " + kINN);
    EXPECT_EQ(close.value(13), "зав. номер ФН: " + QString::fromStdString(emu::FNSerialOf(State())));
}

} // namespace
} // namespace pellingo

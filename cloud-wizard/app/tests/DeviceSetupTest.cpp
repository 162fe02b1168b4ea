// The window from the welcome page to the token page, offscreen: the search, the device set-up
// with its calls, the token loop's waits and panels, Back and "Повторить" with the device's own
// settings written back.
#include "WizardTesting.h"

#include "pages/ComplimentPage.h"
#include "pages/FindDevicesPage.h"

#include "RadioCheckList.h"

#include "Format.h"
#include "LangUtils.h"
#include "ResultCodes.h"

#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>

#include <gmock/gmock.h>

using namespace nimbar;
using namespace nimbar::testing;
using ::testing::ElementsAre;

namespace {

// Adds two helpers over the scripted register's call record: one slices off the calls made after a
// mark, the other counts restart requests.
class WizardDeviceSetup : public WizardTest {
protected:
    // The names of the calls made since the given count of calls.
    std::vector<std::string> CallsSince(std::size_t from) const
    {
        std::vector<std::string> names = reg->CallNames();
        // The mark is clamped to the log's size, so a mark past the end yields an empty list
        // instead of an iterator beyond end(). For example, with 5 names and from = 7, the slice
        // starts at begin() + 5 and is empty.
        return {names.begin() + static_cast<std::ptrdiff_t>(std::min(from, names.size())), names.end()};
    }
    // Counts the ExchangeBytes calls whose TransferBytes input, rendered as text, is exactly the
    // compared string. TokenAnswersWaitsAndPanels expects one such call when registration is
    // refused for good and none otherwise.
    std::size_t RestartCount() const
    {
        std::size_t restarts = 0;
        // Each comparison adds 0 or 1. Every ExchangeBytes call is assumed to carry a
        // TransferBytes input, since it is dereferenced unchecked.
        for (const auto& call : reg->CallsOf("ExchangeBytes"))
            restarts += vontel::ToUtf8(vontel::ToText(*call.Input("TransferBytes"))) == "FE F3 00 00 00 00";
        return restarts;
    }
};

// Where a user clicks on an entry of the list: its check box or its text.
QPoint CheckBoxOf(QListWidget& list, int row)
{
    // Builds the style option the way a checkable text item is laid out. subElementRect then
    // places the indicator where the style paints it for this row, whatever the platform style.
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualItemRect(list.item(row));
    // The style positions the indicator from these features and the text, so they mirror a
    // checkable item with a label.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list.item(row)->text();
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

QPoint TextOf(QListWidget& list, int row)
{
    // The row's middle point is the click the tests treat as a click on the entry's text rather
    // than on its box.
    const QRect rect = list.visualItemRect(list.item(row));
    return QPoint(rect.left() + rect.width() / 2, rect.center().y());
}

// The list acts as a radio list. Clicking a box or the text, or clicking the already checked box
// again, always leaves exactly one entry checked and Forward enabled.
TEST_F(WizardDeviceSetup, AnyClickThatLeavesAnEntryCheckedEnablesForward)
{
    ScriptDevice();
    Open(u"COM1\r\nCOM2\r\n"_qs);
    // Both ports answer, so the list holds two entries and, unlike with a single device, none is
    // checked at first.
    reg->Codes("Connect2", {0, 0});
    Forward();
    ASSERT_EQ(Page(), kFindDevicesPage);
    TFindDevicesPage& search = PageAs<TFindDevicesPage>(kFindDevicesPage);
    TRadioCheckList& list = search.DeviceList();
    ASSERT_EQ(list.count(), 2);
    ASSERT_EQ(search.CheckedDevice(), -1);
    ASSERT_FALSE(window->ForwardButton()->isEnabled());

    // checked is the row expected to be checked after the click.
    struct Click {
        const char* what;
        int row;
        bool onBox;
        int checked;
    };
    // Trace: box of row 1 gives 1; text of row 1 stays 1; box of row 1 again stays 1 instead of
    // unchecking; text of row 0 gives 0; box of row 1 gives 1.
    const Click clicks[] = {
        {"the second entry's box", 1, true, 1},
        {"the checked entry's text", 1, false, 1},
        {"the checked entry's box", 1, true, 1},
        {"the first entry's text", 0, false, 0},
        {"the second entry's box again", 1, true, 1},
    };
    for (const Click& click : clicks) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          click.onBox ? CheckBoxOf(list, click.row) : TextOf(list, click.row));
        EXPECT_EQ(search.CheckedDevice(), click.checked) << click.what;
        // With two rows, 1 - checked is the other row: checked 0 means row 1 must be unchecked,
        // and checked 1 means row 0.
        EXPECT_EQ(list.item(1 - click.checked)->checkState(), Qt::Unchecked) << click.what;
        EXPECT_TRUE(window->ForwardButton()->isEnabled()) << click.what;
    }
}

// Covers the welcome page, a search that finds one device, and a second search after going back to
// the welcome page.
TEST_F(WizardDeviceSetup, WelcomeSearchAndTheDeviceList)
{
    ScriptDevice();
    Open(u"COM1\r\nCOM2\r\n"_qs);
    EXPECT_EQ(Page(), kWelcomePage);
    EXPECT_EQ(window->windowTitle(), u"Тессора:  Добро пожаловать!"_qs);
    EXPECT_EQ(window->HeaderText(), u"\r\nМАСТЕР ПОДКЛЮЧЕНИЯ ККТ К СИСТЕМЕ «ТЕССОРА»"_qs);
    EXPECT_FALSE(window->BackButton()->isVisible());
    // Either bitness suffix is accepted, so the test passes on both builds.
    EXPECT_TRUE(window->VersionLabel()->text().endsWith(u" (x64)"_qs) || window->VersionLabel()->text().endsWith(u" (x32)"_qs));

    reg->Codes("Connect2", {0, -1}); // COM1 answers at once, COM2 never
    Forward();
    ASSERT_EQ(Page(), kFindDevicesPage);
    TFindDevicesPage& search = PageAs<TFindDevicesPage>(kFindDevicesPage);
    ASSERT_EQ(search.DeviceList().count(), 1);
    EXPECT_EQ(search.DeviceList().item(0)->text(), u" ККТ-Тест №0012345678 COM1  "_qs);
    // A lone found device is checked without a click, which is why Forward is enabled here.
    EXPECT_EQ(search.CheckedDevice(), 0) << "a single device is checked";
    EXPECT_TRUE(window->ForwardButton()->isEnabled());
    EXPECT_EQ(window->HeaderText(), u"\r\nВЫБЕРИТЕ KKT:"_qs);
    EXPECT_FALSE(search.ListenerActive());
    EXPECT_FALSE(window->Gauge()->isVisible());
    // The clock is virtual. After probing the ports, the search waits at least 12000 ms of that
    // time for network announcements.
    EXPECT_GE(clock->now, 12000) << "the network phase waits for announcements";

    // Back to page 1 from page 2 shows the result again; from page 0, forward searches anew.
    const std::size_t searches = reg->CallsOf("Connect2").size();
    Back();
    EXPECT_EQ(Page(), kWelcomePage);
    // After Reset the register no longer answers as before, so the new search below finds nothing
    // and makes 8 Connect2 calls.
    reg->Reset();
    Forward();
    EXPECT_EQ(Page(), kFindDevicesPage);
    EXPECT_EQ(reg->CallsOf("Connect2").size(), 8u) << "searched again: no device answers now";
    EXPECT_EQ(window->HeaderText(), u"\r\nОБОРУДОВАНИЕ НЕ НАЙДЕНО"_qs);
    EXPECT_FALSE(window->ForwardButton()->isEnabled());
    EXPECT_TRUE(window->BackButton()->isEnabled());
    EXPECT_GT(searches, 0u);
}

// Pins the exact order of driver calls in the set-up step, from the search page to the token page.
TEST_F(WizardDeviceSetup, ReadTrialWriteAndTokenAsCalls)
{
    ScriptDevice();
    // These are the device's own table values. Back and Retry later write them back in place of
    // the trial values.
    ScriptReads(0, DeviceOwnSettings());
    ScriptToken();
    Open();
    Forward();
    ASSERT_EQ(Page(), kFindDevicesPage);
    // The mark lets CallsSince report only the calls of the following Forward.
    const std::size_t before = reg->Calls().size();
    Forward();
    ASSERT_EQ(Page(), kComplimentPage);

    // Select the device, read it, select it again, write the trial values, ping, ask the token.
    EXPECT_THAT(CallsSince(before),
                ElementsAre("Connect",                                             // selection
                            "Connect", "ReadSerialNumber",                         // the device's data
                            "ReadTable", "ReadTable", "ReadTable", "ReadTable", "ReadTable", "GetTableStruct",
                            "ReadTable", "ReadTable", "ReadTable", "ReadTable", "ReadTable", "ReadTable", "ReadTable",
                            "Connect",                                             // selection
                            "GetTableStruct", "WriteTable", "WriteTable", "WriteTable", "WriteTable", // trial values
                            "Ping", "GenerateQuilToken"));
    // Trial values go to table 23 as field=value, in the order fields 2, 4, 1, 3.
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=1", "4=30", "1=1", "3=120"}));
    // True while the device still holds trial values, which is the case on the token page.
    EXPECT_TRUE(window->WriteTestingParams());

    EXPECT_THAT(DevicePage().StatusMemo()->Lines(),
                ::testing::IsSupersetOf({u"Чтение данных из выбранного устройства: Успешно"_qs,
                                         u"Настройка параметров ККТ: Успешно"_qs,
                                         u"Проверка связи с серверами: успешно"_qs}));
    TComplimentPage& compliment = PageAs<TComplimentPage>(kComplimentPage);
    EXPECT_EQ(compliment.ComplimentText(), u"Поздравляем! Касса №0012345678 подключена к системе \"Тессора\"."_qs);
    EXPECT_EQ(compliment.TokenField()->text(), u"TOKEN-1"_qs);
    // The whole token is selected, so the user can copy it at once.
    EXPECT_EQ(compliment.TokenField()->selectedText(), u"TOKEN-1"_qs);
    EXPECT_TRUE(window->BackButton()->isEnabled());
    EXPECT_TRUE(window->ForwardButton()->isEnabled());
    EXPECT_FALSE(window->Gauge()->isVisible());
}

// Back from the token page writes six fields back, 2, 4, 1, 3, 5 and 12, with the values read
// earlier.
TEST_F(WizardDeviceSetup, BackFromTheTokenPageWritesTheDeviceOwnSettingsBack)
{
    ScriptDevice();
    ScriptReads(0, DeviceOwnSettings());
    ScriptToken();
    Open();
    ToTokenPage();
    Back();
    EXPECT_EQ(Page(), kFindDevicesPage);
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=1", "4=30", "1=1", "3=120", // trial
                                                         "2=0", "4=600", "1=0", "3=900", "5=0", "12=1"}));
    // The flag is cleared by the write-back. A second Back, from the search page, therefore writes
    // nothing, and the total stays at 10.
    EXPECT_FALSE(window->WriteTestingParams());
    Back();
    EXPECT_EQ(Page(), kWelcomePage);
    EXPECT_EQ(Table23Writes().size(), 10u) << "written back once";

    // The token page's print button prints on the device.
    window->GoToPage(kComplimentPage);
    // The log is cleared, so the counts below cover only the print.
    reg->Reset();
    // The first PrintWideString succeeds and the second fails. The counts show that both wide
    // strings, two plain strings and one feed were still sent, and the failure ends in an error
    // box.
    reg->Codes("PrintWideString", {0, vontel::rc::BadOperation});
    PageAs<TComplimentPage>(kComplimentPage).findChild<QPushButton*>(u"btnPrintToken"_qs)->click();
    EXPECT_EQ(reg->CallsOf("PrintString").size(), 2u);
    EXPECT_EQ(reg->CallsOf("PrintWideString").size(), 2u);
    EXPECT_EQ(reg->CallsOf("FeedDocument").size(), 1u);
    ASSERT_FALSE(Boxes().isEmpty());
    EXPECT_TRUE(Boxes().back().startsWith(u"Ошибка работы с кассой: ("_qs));
}

// One case per token-answer pattern, checking the virtual time spent, the page reached, the
// attempts made and the failure panel shown.
TEST_F(WizardDeviceSetup, TokenAnswersWaitsAndPanels)
{
    using Panel = TCurrentDevicePage::TPanel;
    struct Case {
        const char* name;
        std::vector<vontel::Integer> codes; // the last repeats
        qint64 waited;                      // the loop's waits and the panels' pauses
        int page;
        Panel panel;
        std::size_t attempts;
        std::size_t restarts;
    };
    // After the loop: its half second, then a second for the success list or the panel, and a second
    // before the page moves on or stays.
    const qint64 tail = 500 + 1000 + 1000;
    // Each 54 costs a 19000 ms wait before the next attempt, and each 210 a 15000 ms wait. Three
    // 210 answers in a row end the loop, and a 54 restarts that count: 54,210,210,54,210,210,210
    // gives 2 waits of 19000 plus 4 waits of 15000, 7 attempts. A 54 that keeps coming ends after
    // 18 attempts (17 waits plus 3000 ms) with one restart. 107 ends at once.
    const Case cases[] = {
        {"registering three times", {54, 54, 54, 0}, 3 * 19000 + tail, kComplimentPage, Panel::None, 4, 0},
        {"registering for good", {54}, 17 * 19000 + 3000 + tail, kCurrentDevicePage, Panel::RegistrationRefused, 18, 1},
        {"no servers three times", {210}, 2 * 15000 + tail, kCurrentDevicePage, Panel::ServersUnreachable, 3, 0},
        {"210 counts again after a 54", {54, 210, 210, 54, 210, 210, 210}, 2 * 19000 + 4 * 15000 + tail,
         kCurrentDevicePage, Panel::ServersUnreachable, 7, 0},
        {"the device's error", {107}, tail, kCurrentDevicePage, Panel::DriverError, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty register log and no recorded boxes, with a freshly
        // opened window.
        reg->Reset();
        dialogs.messages.clear();
        ScriptDevice();
        for (vontel::Integer code : c.codes)
            reg->Answer("GenerateQuilToken", code, {{"Token", vontel::Text(u"TOKEN-1")}});
        Open();
        Forward();
        // Measured after the search, so waited covers only the set-up step.
        const qint64 start = clock->now;
        Forward();
        EXPECT_EQ(clock->now - start, c.waited);
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(reg->CallsOf("GenerateQuilToken").size(), c.attempts);
        EXPECT_EQ(RestartCount(), c.restarts);
        // No outcome here raises a message box; results show on the page instead.
        EXPECT_TRUE(dialogs.messages.empty());
        TCurrentDevicePage& page = DevicePage();
        EXPECT_EQ(page.Panel(), c.panel);
        // Only the success case has no panel. The checks below cover the failure layout.
        if (c.panel == Panel::None)
            continue;
        EXPECT_EQ(window->HeaderText(), u"\r\nНАСТРОЙКА ККТ НЕ ВЫПОЛНЕНА"_qs);
        EXPECT_EQ(page.MemoMode(), TCurrentDevicePage::TMemoMode::Error);
        EXPECT_TRUE(page.ErrorBar()->isVisible());
        EXPECT_FALSE(page.ValueList()->isVisible());
        EXPECT_FALSE(window->ForwardButton()->isEnabled());
        EXPECT_TRUE(window->BackButton()->isEnabled());
        EXPECT_FALSE(window->Gauge()->isVisible());
        EXPECT_TRUE(page.BottomPanel()->isVisible());
        // Send is shown for every failure but the driver's error, and Retry for every failure but
        // a refused registration.
        EXPECT_EQ(page.SendButton()->isVisible(), c.panel != Panel::DriverError);
        EXPECT_EQ(page.RetryButton()->isVisible(), c.panel != Panel::RegistrationRefused);
        const QString memo = page.StatusMemo()->Lines().join(u'\n');
        if (c.panel == Panel::DriverError)
            EXPECT_EQ(memo, u"\nОшибка: (107) "_qs + QString::fromStdU16String(vontel::ResultCodeDescription(107)) + u'.');
        else if (c.panel == Panel::RegistrationRefused)
            EXPECT_TRUE(memo.startsWith(u"\nКасса не может зарегистрироваться на сервере."_qs));
        else
            EXPECT_TRUE(memo.startsWith(u"\nСервера недоступны."_qs));
    }
}

// Checks how the Ping step reacts to a scripted ping result and to a failing Ping call, with the
// user's answer to the box taken from dialogs.answers.
TEST_F(WizardDeviceSetup, APingFailureAnsweredOkGoesOnAndCancelStays)
{
    struct Case {
        const char* name;
        vontel::Integer pingCode;   // the driver's Ping call
        QMessageBox::StandardButton answer;
        std::size_t pings;
        QMessageBox::Icon icon;
        const char16_t* boxStart;
        std::size_t tokenRequests;
    };
    // With code 0 the call succeeds, yet the scripted result brings three pings and a warning
    // question; OK goes on to the token, Cancel stays. A failing call pings once and shows a
    // critical box with no question.
    const Case cases[] = {
        {"no answer, OK: on without a ping", 0, QMessageBox::Ok, 3, QMessageBox::Warning, u"Сервер недоступен для пинга.\n", 1},
        {"no answer, Cancel", 0, QMessageBox::Cancel, 3, QMessageBox::Warning, u"Сервер недоступен для пинга.\n", 0},
        {"the driver's call fails: no question", vontel::rc::NoLink, QMessageBox::Ok, 1, QMessageBox::Critical,
         u"Отсутствует связь с серверами:\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        dialogs.messages.clear();
        ScriptDevice();
        ScriptToken();
        reg->Answer("Ping", c.pingCode, {{"PingResult", vontel::Integer{6}}});
        dialogs.answers = {c.answer};
        Open();
        Forward();
        Forward();
        EXPECT_EQ(reg->CallsOf("Ping").size(), c.pings);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, c.icon);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QString::fromUtf16(c.boxStart)));
        EXPECT_EQ(reg->CallsOf("GenerateQuilToken").size(), c.tokenRequests);
        if (c.tokenRequests > 0) {
            EXPECT_EQ(Page(), kComplimentPage);
            continue;
        }
        // Without a token the wizard stays on the device page, showing the value list disabled
        // with the server link marked as absent.
        EXPECT_EQ(Page(), kCurrentDevicePage);
        EXPECT_FALSE(DevicePage().ValueList()->isEnabled());
        EXPECT_THAT(DevicePage().ValueRows(), ::testing::Contains(u"Связь с серверами= Нет"_qs));
        // Only a completed ping call adds the two closing memo lines about the network.
        if (c.pingCode == 0) {
            EXPECT_EQ(DevicePage().StatusMemo()->Lines().mid(DevicePage().StatusMemo()->Lines().size() - 2),
                      (QStringList{u"Пинг не выполнен."_qs, u"Проверьте настройки сети."_qs}));
        }
    }
    // After the loop the page belongs to the last case, so its memo ends with the driver's text
    // for NoLink.
    EXPECT_EQ(DevicePage().StatusMemo()->Lines().last(),
              QString::fromStdU16String(vontel::ResultCodeDescription(vontel::rc::NoLink)))
        << "the driver's own text after a failed call";
}

// Each name and value of the list on page 2 shows whole, in either language, with a register's own
// values (a 16-digit UIN, the firmware with its date).
TEST_F(WizardDeviceSetup, TheValueListShowsItsValuesWhole)
{
    // Restores Russian when the test ends, even if an ASSERT leaves the loop early.
    struct Restore {
        ~Restore() { common::BindTranslation("nimbar", "", "RU"); }
    } restore;
    for (const char* language : {"RU", "EN"}) {
        SCOPED_TRACE(language);
        common::BindTranslation("nimbar", LORVIK_BIN_DIR, language);
        reg->Reset();
        dialogs.messages.clear();
        // A 16-digit serial, the widest value the list must fit.
        ScriptDevice(u"0012345678901234");
        // One answer for each of the three Connect calls of the set-up step, carrying the firmware
        // version, build and date shown in the list.
        for (int i = 0; i < 3; ++i)
            reg->Answer("Connect", 0,
                        {{"ECRSoftVersion", vontel::Text(u"A.4")}, {"ECRBuild", vontel::Integer{1012}},
                         {"ECRSoftDate", vontel::DateFromParts(2024, 3, 1)}});
        reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{12}}});
        for (vontel::Integer v : {0, 127, 0, 0, 1})
            reg->Answer("ReadTable", 0, {{"ValueOfFieldInteger", v}});
        reg->Answer("ReadTable", 0, {{"ValueOfFieldString", vontel::Text(u"5A1F0C3E9B7D4A2E")}});
        reg->Answer("Ping", 0, {{"PingResult", vontel::Integer{9}}});
        // Cancel keeps the wizard on the device page, where the value list stays visible for the
        // checks.
        dialogs.answers = {QMessageBox::Cancel};
        Open();
        Forward();
        Forward();
        ASSERT_EQ(Page(), kCurrentDevicePage);
        const QTableWidget& list = *DevicePage().ValueList();
        // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence the
        // base reference.
        const QAbstractItemView& view = list; // the width its texts need
        ASSERT_GT(list.rowCount(), 0);
        for (int column : {0, 1})
            EXPECT_GE(list.columnWidth(column), view.sizeHintForColumn(column)) << "column " << column;
        // Both columns together fit the viewport, so no value needs horizontal scrolling.
        EXPECT_LE(list.columnWidth(0) + list.columnWidth(1), list.viewport()->width());
        // A fresh window is built for the next language, so its texts come from the newly bound
        // translation.
        window.reset();
    }
}

// A failed read stops the step before any trial write, so nothing needs restoring and the wizard
// returns to the search.
TEST_F(WizardDeviceSetup, AReadFailureShowsTheErrorTwiceAndReturnsToTheSearch)
{
    ScriptDevice();
    Open();
    Forward();
    reg->Codes("Connect", {0, vontel::rc::NoLink}); // the selection connects, the read cannot
    Forward();
    EXPECT_EQ(Page(), kFindDevicesPage);
    const QString description = QString::fromStdU16String(vontel::ResultCodeDescription(vontel::rc::NoLink));
    // The box shows the code and description plainly, while the memo line below puts the
    // description in parentheses.
    EXPECT_EQ(Boxes(), QStringList{Format(u"Ошибка работы с кассой: (%d) %s"_qs, {vontel::rc::NoLink, description})});
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(DevicePage().StatusMemo()->Lines().last(),
              Format(u"Ошибка при чтении данных из выбранного устройства: (%d) (%s)"_qs, {vontel::rc::NoLink, description}));
    EXPECT_TRUE(reg->CallsOf("WriteTable").empty());
    EXPECT_FALSE(window->WriteTestingParams());
}

// Four trial writes are scripted to fail on the third: fields 2 and 4 are written, field 1 fails
// but is recorded, and field 3 is never tried.
TEST_F(WizardDeviceSetup, ATrialWriteFailingMidwayIsRestoredOnBack)
{
    ScriptDevice();
    ScriptReads(0, DeviceOwnSettings());
    Open();
    Forward();
    reg->Codes("WriteTable", {0, 0, vontel::rc::BadParameters, 0});
    Forward();
    EXPECT_EQ(Page(), kFindDevicesPage);
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=1", "4=30", "1=1"}));
    EXPECT_TRUE(window->WriteTestingParams()) << "two fields hold trial values";
    Back();
    // Back restores all six fields, including those the failed trial never touched.
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=1", "4=30", "1=1",
                                                         "2=0", "4=600", "1=0", "3=900", "5=0", "12=1"}));
    EXPECT_FALSE(window->WriteTestingParams());
}

// Retry after a driver error must first restore the device's settings and only then read it again.
TEST_F(WizardDeviceSetup, RetryWritesTheDeviceOwnSettingsBackBeforeItReadsAgain)
{
    ScriptDevice();
    ScriptReads(0, DeviceOwnSettings());
    reg->Codes("GenerateQuilToken", {107});
    Open();
    Forward();
    Forward();
    ASSERT_EQ(DevicePage().Panel(), TCurrentDevicePage::TPanel::DriverError);
    ASSERT_TRUE(DevicePage().RetryButton()->isVisible());

    // The write-back fails this time, so the read sees the trial values; the token comes.
    reg->Reset();
    // The second read returns the trial values, as if the device still held them.
    ScriptDevice();
    TMonitoringSettings trial = DeviceOwnSettings();
    trial.QuilEnabled = 1;
    trial.QuilTimeout = 30;
    trial.ZarnEnabled = 1;
    trial.ZarnTimeout = 120;
    ScriptReads(0, trial);
    ScriptToken();
    // The write-back's first write, field 2, fails and ends the write-back there. The trial writes
    // that follow succeed.
    reg->Codes("WriteTable", {vontel::rc::BadParameters, 0});
    DevicePage().RetryButton()->click();
    ASSERT_EQ(Page(), kComplimentPage);
    const std::vector<std::string> names = reg->CallNames();
    const auto firstRead = std::find(names.begin(), names.end(), "ReadTable");
    const auto firstWrite = std::find(names.begin(), names.end(), "WriteTable");
    // Both iterators point into the same vector, so comparing them orders the first write against
    // the first read.
    EXPECT_LT(firstWrite, firstRead) << "written back before the read";
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=0",                          // the write-back
                                                         "2=1", "4=30", "1=1", "3=120"})); // trial

    // Back still writes the device's own settings, not the trial values read the second time.
    reg->Reset();
    // After Reset, the write-back's GetTableStruct call needs its scripted answer again.
    reg->Answer("GetTableStruct", 0, {{"FieldNumber", vontel::Integer{12}}});
    Back();
    // The values come from the first read, not from the trial values returned by the second.
    EXPECT_EQ(Table23Writes(), (std::vector<std::string>{"2=0", "4=600", "1=0", "3=900", "5=0", "12=1"}));
    EXPECT_FALSE(window->WriteTestingParams());
}

// A refused registration shows Send, which opens a mail to the support mailbox naming the
// application.
TEST_F(WizardDeviceSetup, SendOpensTheSupportMail)
{
    ScriptDevice();
    reg->Codes("GenerateQuilToken", {54});
    Open();
    Forward();
    Forward();
    ASSERT_EQ(DevicePage().Panel(), TCurrentDevicePage::TPanel::RegistrationRefused);
    DevicePage().SendButton()->click();
    ASSERT_EQ(dialogs.urls.size(), 1u);
    const QString mail = dialogs.urls[0].toString(QUrl::FullyDecoded);
    // The URL is fully decoded, so the Cyrillic text in the body can be matched directly.
    EXPECT_TRUE(mail.startsWith(u"mailto:"_qs + kSupportMailbox)) << mail.toStdString();
    EXPECT_TRUE(mail.contains(u"Приложение: "_qs + TfrmNimbar::ApplicationTitleText())) << mail.toStdString();
}

} // namespace

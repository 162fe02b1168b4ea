// The main window: result panel, page changes, menus and buttons.
#include "AboutBox.h"
#include "Application.h"
#include "FormRegistry.h"
#include "LangUtils.h"
#include "PageControl.h"
#include "ShellFixture.h"
#include "TabbedPage.h"
#include "TestParams.h"
#include "ResultCodes.h"
#include "Value.h"
#include "untVInfo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>

using namespace quorbin;
using quorbin::testing::ShellTest;

namespace {

// A page whose button reads the status, and which logs its UpdatePage and UpdateObject calls.
class TStatusPage : public TPage {
public:
    // One list shared by every TStatusPage, static so that it outlives the pages. Each entry is
    // the page's object name plus ".UpdatePage" or ".UpdateObject", so a test can read the order
    // in which pages were left and shown. The fixture clears it in SetUp.
    static QStringList& Log()
    {
        static QStringList log;
        return log;
    }

    // ConnectOperation ties the button's click to GetStatus. The object name lets the tests find
    // the button.
    explicit TStatusPage(QWidget* parent) : TPage(parent)
    {
        btnStatus->setObjectName("btnStatus");
        ConnectOperation(btnStatus, &TStatusPage::GetStatus);
    }
    void UpdatePage() override { Log() << objectName() + ".UpdatePage"; }
    // The call is logged before the throw, so a failing page still shows up in the log. The throw
    // stands for a page holding a value that does not convert;
    // AValueThatDoesNotConvertIsShownAndTheGroupChangesAnyway expects one message containing "5x"
    // and the group to change anyway.
    void UpdateObject() override
    {
        Log() << objectName() + ".UpdateObject";
        if (BadValue()) throw vontel::ConversionError("\"5x\" не является целым числом");
    }
    // The page holds a value that does not convert.
    static bool& BadValue()
    {
        // This flag is shared by all TStatusPage objects. The fixture resets it in both SetUp and
        // TearDown so that a test which fails midway cannot leave it set for the next one.
        static bool bad = false;
        return bad;
    }

    // reachedAfterCheck is set only if control passes Check.
    // FailingOperationStillFillsAllFiveResultFields uses it to show that a non-zero code ends the
    // handler there.
    void GetStatus()
    {
        Check(Driver().GetECRStatus());
        reachedAfterCheck = true;
    }

    // The button is created with the page as its Qt parent, so the page deletes it.
    QPushButton* btnStatus = new QPushButton(this);
    bool reachedAfterCheck = false;
};

// Pages that note their one-time set-up; the first asks for the second, not made yet, during its own.
QStringList& InitializeLog()
{
    // This log records the order in which Initialize runs across pages.
    // APageMadeDuringAnothersInitializeIsInitializedToo clears it before building its window.
    static QStringList log;
    return log;
}

class TAskedPage : public TPage {
public:
    using TPage::TPage;
    void Initialize() override { InitializeLog() << "asked"; }
};

class TAskingPage : public TPage {
public:
    using TPage::TPage;
    // The owner is asked for a TAskedPage while that page does not exist yet. The test expects the
    // log "asking asked", so the lookup must make the page and run its Initialize inside this
    // call.
    void Initialize() override
    {
        InitializeLog() << "asking";
        EXPECT_NE(Owner()->PageByClass<TAskedPage>(), nullptr);
    }
};

// TfmAsked is the second entry of the second group, so it is not the first page of its group. The
// test reaches it with row 1 and tab index 1.
constexpr TPageEntry kAskingPages[] = {{"TfmAsking", "Спрашивает"}};
constexpr TPageEntry kAskedPages[] = {{"TfmOther", "Другая"}, {"TfmAsked", "Нужная"}};
constexpr TPageGroup kAskingGroups[] = {{"Спрашивает", false, true, kAskingPages}, {"Нужная", false, false, kAskedPages}};

class MainWindow : public ShellTest {
protected:
    // The log and the flag are static and outlive each test, so both are reset here.
    void SetUp() override
    {
        ShellTest::SetUp();
        TStatusPage::Log().clear();
        TStatusPage::BadValue() = false;
    }
    void TearDown() override
    {
        TStatusPage::BadValue() = false;
        ShellTest::TearDown();
    }
    // Group 1 ("Состояние") holds two status pages of this kind.
    ScopedPageClass status{"TfmDeviceStatus", [](QWidget* p) { return new TStatusPage(p); }};
    // For the fixture's life these members route the classes TfmDeviceStatus, TfmFullStatus and
    // TfmMFP to TStatusPage. Their log entries appear as fmDeviceStatus, fmFullStatus and fmMFP.
    ScopedPageClass fullStatus{"TfmFullStatus", [](QWidget* p) { return new TStatusPage(p); }};
    ScopedPageClass mfp{"TfmMFP", [](QWidget* p) { return new TStatusPage(p); }};

    // The click lands at the centre of the item's visual rect in the viewport, so the group
    // changes through the real mouse path and not through setCurrentRow.
    void ClickGroup(int index)
    {
        QListWidget* list = window->ListBox();
        const QRect rect = list->visualItemRect(list->item(index));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Looks up the action by its object name and returns nullptr if no action has that name.
    QAction* Action(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }
};

} // namespace

// The scripted register answers GetECRStatus with PrintingPrevious and operator number 29. The
// expected "(80) …" result shows that this code is 80 and that the field holds "(code)
// description".
TEST_F(MainWindow, FailingOperationStillFillsAllFiveResultFields)
{
    UseScriptedRegister();
    reg->Answer("GetECRStatus", vontel::rc::PrintingPrevious, {{"OperatorNumber", 29}});
    Open();
    auto* page = qobject_cast<TfmTabbedPage*>(window->ShownPage())->ActivePage();
    auto* status = dynamic_cast<TStatusPage*>(page);
    ASSERT_NE(status, nullptr);
    // The field is seeded with "old" so the test can tell it was rewritten even though the
    // operation failed.
    Find("edtResult")->setText("old");
    status->btnStatus->click();

    EXPECT_FALSE(status->reachedAfterCheck) << "the non-zero code ends the handler";
    EXPECT_TRUE(dialogs.messages.empty()) << "silently";
    TDriver& driver = Driver();
    EXPECT_EQ(Find("edtResult")->text(),
              QString("(80) ") + QString::fromStdU16String(vontel::ResultCodeDescription(80)));
    EXPECT_FALSE(Find("edtInput")->text().isEmpty());
    EXPECT_EQ(Find("edtInput")->text(), QString::fromStdU16String(driver.ECRInput()));
    EXPECT_EQ(Find("edtOutput")->text(), QString::fromStdU16String(driver.ECROutput()));
    EXPECT_FALSE(Find("edtOutput")->text().isEmpty());
    EXPECT_TRUE(Find("edtTime")->text().endsWith(" мс")) << Find("edtTime")->text().toStdString();
    EXPECT_EQ(Find("edtOperator")->text(), "29");
    EXPECT_TRUE(status->btnStatus->isEnabled());
}

// The description is a short sentence followed by 300 'Ж' characters, and the mode text is 400
// characters. Both are long enough to run past the width of their fields.
TEST_F(MainWindow, ALongResultShowsItsStartAndTheWholeTextAsTip)
{
    UseScriptedRegister();
    const QString description = QString::fromUtf8("Команда не поддерживается в данной реализации ККТ ") + QString(300, u'Ж');
    reg->Answer("GetECRStatus", vontel::rc::NotSupported,
                {{"ResultCodeDescription", description.toStdU16String()}, {"ECRModeDescription", std::u16string(400, u'Щ')}});
    Open();
    auto* status = dynamic_cast<TStatusPage*>(qobject_cast<TfmTabbedPage*>(window->ShownPage())->ActivePage());
    ASSERT_NE(status, nullptr);
    status->btnStatus->click();
    EXPECT_EQ(Find("edtResult")->text(), "(55) " + description);
    for (const char* field : {"edtResult", "edtInput", "edtOutput"}) {
        SCOPED_TRACE(field);
        QLineEdit* edit = Find(field);
        // The width check skips edtInput, whose text comes from the request and not from the long
        // answer. The cursor and tip checks still apply to it.
        if (QByteArray(field) != "edtInput")
            EXPECT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width()) << "longer than the field";
        EXPECT_EQ(edit->cursorPosition(), 0) << "the start is in sight";
        EXPECT_EQ(edit->toolTip(), edit->text());
    }
    // The next operation's result replaces the tip with its text.
    reg->Reset();
    // After reg->Reset the next answer is a success, so the tip must follow the new "(0) …" text
    // instead of keeping the long one.
    status->btnStatus->click();
    EXPECT_EQ(Find("edtResult")->toolTip(), Find("edtResult")->text());
    EXPECT_TRUE(Find("edtResult")->text().startsWith("(0) ")) << Find("edtResult")->text().toStdString();
}

// No properties handler is set. The button and the menu item must each give the same message, and
// no page refresh may follow.
TEST_F(MainWindow, WithoutADriverDialogBothButtonsSaySo)
{
    Open();
    TStatusPage::Log().clear();
    Find<QPushButton>("btnProperties")->click();
    Action("miProperties")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const auto& message : dialogs.messages)
        EXPECT_TRUE(message.text.startsWith(QString::fromUtf8("У драйвера нет окна свойств."))) << message.text.toStdString();
    EXPECT_TRUE(TStatusPage::Log().isEmpty()) << "no dialog ran, nothing to refresh";
}

TEST_F(MainWindow, ClickingThePageAlreadyShownCallsNeitherUpdate)
{
    Open();
    // Opening the window shows group 0. Only its active page gets UpdatePage.
    EXPECT_EQ(TStatusPage::Log(), QStringList{"fmDeviceStatus.UpdatePage"}) << "the first group is shown at start";
    TStatusPage::Log().clear();
    ClickGroup(0);
    EXPECT_TRUE(TStatusPage::Log().isEmpty());

    ClickGroup(11); // "МФП", a single page
    EXPECT_EQ(window->ShownPage(), window->GroupPage(11));
    // Leaving group 0 first calls UpdateObject on its active page, and then UpdatePage on the
    // single page of group 11.
    EXPECT_EQ(TStatusPage::Log(), (QStringList{"fmDeviceStatus.UpdateObject", "fmMFP.UpdatePage"}));
    EXPECT_FALSE(window->GroupPage(0)->isVisible());
    TStatusPage::Log().clear();
    ClickGroup(11);
    EXPECT_TRUE(TStatusPage::Log().isEmpty());
}

TEST_F(MainWindow, AValueThatDoesNotConvertIsShownAndTheGroupChangesAnyway)
{
    Open();
    // Set after Open, so only the UpdateObject run on leaving group 0 throws.
    TStatusPage::BadValue() = true;
    ClickGroup(11);
    EXPECT_EQ(window->ShownPage(), window->GroupPage(11));
    EXPECT_FALSE(window->GroupPage(0)->isVisible());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages.front().text.contains(QStringLiteral("5x")));
}

TEST_F(MainWindow, TabChangeInAGroupLeavesAndShowsThePages)
{
    Open();
    TStatusPage::Log().clear();
    TPageControl* tabs = qobject_cast<TfmTabbedPage*>(window->GroupPage(0))->PageControl();
    // The centre of tab 1 is taken in page-control coordinates. childAt finds the widget under
    // that point, and the click is mapped into that widget's coordinates.
    const QPoint at = tabs->TabRect(1).center();
    QWidget* bar = tabs->childAt(at);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->mapFrom(tabs, at));
    EXPECT_EQ(TStatusPage::Log(), (QStringList{"fmDeviceStatus.UpdateObject", "fmFullStatus.UpdatePage"}));
}

TEST_F(MainWindow, LayoutAndTitles)
{
    Open();
    EXPECT_EQ(window->width(), 1240);
    EXPECT_EQ(window->height(), 700);
    // The title ends with the version and the pointer width in bits, for example "(64-bit)" when
    // QT_POINTER_SIZE is 8.
    const QString version = QString::fromStdString(common::GetFileVersionInfoStr());
    EXPECT_EQ(window->windowTitle(), QString("Тест драйвера KKT %1 (%2-bit)").arg(version).arg(QT_POINTER_SIZE * 8));
    EXPECT_EQ(common::ApplicationTitle(), "Тест драйвера KKT");
    QListWidget* list = window->ListBox();
    ASSERT_EQ(list->count(), 18);
    EXPECT_EQ(list->item(0)->text(), "  01. Состояние");
    EXPECT_EQ(list->item(13)->text(), "  14. Paxmo-K");
    EXPECT_EQ(list->item(17)->text(), "  18. Прочее");
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 22);
    // As wide as the longest group name, at least 155.
    int longest = 0;
    for (int i = 0; i < list->count(); ++i) longest = std::max(longest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
    // The list must be at least 155 wide and at least as wide as its longest item text.
    EXPECT_GE(list->width(), std::max(155, longest));
    EXPECT_GE(list->viewport()->width(), longest);
    // The upper bound is the larger of 200 and the list's current width, so a list already wider
    // than 200 still passes.
    const int widest = std::max(200, list->width());
    EXPECT_EQ(list->minimumWidth(), 60);
    EXPECT_LE(list->maximumWidth(), widest);
    EXPECT_EQ(Find<QWidget>("pnlInfo")->height(), 86);
    EXPECT_EQ(Find("edtPassword")->text(), "30") << "the driver's password";
    EXPECT_TRUE(DriverExists());
    for (const char* field : {"edtResult", "edtInput", "edtOutput", "edtTime", "edtOperator"})
        EXPECT_TRUE(Find(field)->isReadOnly()) << field;
    // The splitter lets the list grow only so far.
    auto* splitter = Find<QSplitter>("Splitter");
    // A 600/600 split would give the list 600 pixels. Its maximum width keeps it at or below
    // widest.
    splitter->setSizes({600, 600});
    EXPECT_LE(list->width(), widest);
    // 10 pixels is below the minimum width of 60, so the list is clamped up to 60.
    splitter->setSizes({10, 730});
    EXPECT_GE(list->width(), 60);
}

// Qt's own texts (file dialogs, standard buttons) in Russian too.
TEST_F(MainWindow, QtsOwnDialogsSpeakRussian)
{
    Open();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Перейти к:");
}

TEST_F(MainWindow, LanguageSwitchMovesOnlyTheCheckMark)
{
    Open();
    QAction* russian = Action("miRussian");
    QAction* english = Action("miEnglish");
    EXPECT_TRUE(russian->isChecked());
    EXPECT_FALSE(english->isChecked());
    const QString title = window->windowTitle();
    // Choosing English only moves the check mark and saves "EN" for the next start. The current
    // run stays "RU", so the title and button texts stay as they were.
    english->trigger();
    EXPECT_TRUE(english->isChecked());
    EXPECT_FALSE(russian->isChecked());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Внимание");
    EXPECT_EQ(dialogs.messages[0].text, "Для измения языка необходимо перезапустить приложение");
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Information);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(Find<QPushButton>("btnClose")->text(), "Закрыть");
    EXPECT_EQ(common::ReadLanguage(common::GetLanguageParamsFileName()), "EN") << "for the next start";
    EXPECT_EQ(common::GetLanguage(), "RU") << "not for this run";
    // The first trigger switches back to Russian, and the second triggers the action that is
    // already checked. A checkable action would normally uncheck on that second trigger, but the
    // test expects the mark to stay.
    russian->trigger();
    russian->trigger();
    EXPECT_TRUE(russian->isChecked()) << "choosing the checked language keeps its mark";
    EXPECT_FALSE(english->isChecked());
    EXPECT_EQ(common::ReadLanguage(common::GetLanguageParamsFileName()), "RU");
}

TEST_F(MainWindow, PropertiesButtonShowsThePasswordAgainAndRefreshesThePage)
{
    // The handler stands for a properties dialog that changes the password to 7 and returns 0.
    vontel::Vontel::SetShowPropertiesHandler([](vontel::Vontel& v) {
        v.setPassword(7);
        return 0;
    });
    Open();
    TStatusPage::Log().clear();
    Find<QPushButton>("btnProperties")->click();
    // The handler is static, so it is removed right after the click to keep it out of later tests.
    vontel::Vontel::SetShowPropertiesHandler(nullptr);
    EXPECT_EQ(Find("edtPassword")->text(), "7");
    EXPECT_EQ(TStatusPage::Log(), QStringList{"fmDeviceStatus.UpdatePage"});
}

TEST_F(MainWindow, MailLinkCarriesTheVersionAndAboutBoxItsLine)
{
    Open();
    Action("miMail")->trigger();
    ASSERT_EQ(dialogs.urls.size(), 1u);
    const QString version = QString::fromStdString(common::GetFileVersionInfoStr());
    EXPECT_EQ(dialogs.urls[0].scheme(), "mailto");
    EXPECT_EQ(dialogs.urls[0].path(), "support@lorvik.example");
    // The subject has two spaces between the title text and the version.
    EXPECT_EQ(dialogs.urls[0].query(QUrl::FullyDecoded), "subject=Тест драйвера  " + version);
    EXPECT_TRUE(dialogs.messages.empty()) << "the mail program took it";
    // Without a mail program the address is shown instead of nothing happening.
    dialogs.openUrlAnswer = false;
    Action("miMail")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Почтовая программа не настроена. Напишите разработчикам по адресу:\nsupport@lorvik.example");
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Information);

    QStringList lines;
    QString title;
    // The About box is modal, so trigger() does not return until it closes. A zero-delay timer
    // runs inside the box's own event loop, reads its title and lines, then closes it so trigger()
    // can return.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<common::TfmAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        title = about->findChild<QLabel*>("lblTitle")->text();
        auto* list = about->findChild<QListWidget*>("lbVersion");
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        about->close();
    });
    Action("miAbout")->trigger();
    EXPECT_EQ(title, "Тест драйвера KKT");
    EXPECT_EQ(lines, QStringList{QString("Версия теста: %1 (%2-bit)").arg(version).arg(QT_POINTER_SIZE * 8)});
}

// A page made on first need while another page's Initialize runs still gets its own, once.
TEST_F(MainWindow, APageMadeDuringAnothersInitializeIsInitializedToo)
{
    ScopedPageClass asking{"TfmAsking", [](QWidget* p) { return new TAskingPage(p); }};
    ScopedPageClass asked{"TfmAsked", [](QWidget* p) { return new TAskedPage(p); }};
    InitializeLog().clear();
    // The window is built straight from kAskingGroups without Open. The log is checked right after
    // construction, so Initialize already runs while the window is being built.
    window = std::make_unique<TfmMain>(kAskingGroups);
    EXPECT_EQ(InitializeLog().join(u' '), "asking asked");
    window->show();
    window->ListBox()->setCurrentRow(1);
    qobject_cast<TfmTabbedPage*>(window->GroupPage(1))->PageControl()->SetActivePageIndex(1);
    EXPECT_EQ(InitializeLog().join(u' '), "asking asked") << "not again when shown";
}

TEST_F(MainWindow, TheWindowStaysOpenWhileAPageOperationRuns)
{
    Open();
    TPage* page = qobject_cast<TfmTabbedPage*>(window->ShownPage())->ActivePage();
    bool closedDuring = true;
    // close() is called from inside the page operation. It must return false and leave the window
    // visible; after the operation ends, close() succeeds.
    page->PageOperation([&] { closedDuring = window->close(); });
    EXPECT_FALSE(closedDuring);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close()) << "once it is over";
}

TEST_F(MainWindow, ClosingFreesPagesDriverAndSlipStore)
{
    Open();
    // QPointer becomes null once the page is deleted, which shows that closing frees it.
    QPointer<TPage> page = window->GroupPage(3);
    TestParams().SlipOpen() = {"1"};
    ASSERT_TRUE(DriverExists());
    Close();
    EXPECT_TRUE(page.isNull());
    EXPECT_FALSE(DriverExists());
    EXPECT_EQ(PageNotifier().OnChange(), nullptr);
    // The slip store is saved when it is freed and read back when it is made again, so the value
    // set before Close survives.
    EXPECT_EQ(TestParams().SlipOpen(), QStringList{"1"}) << "saved when freed, read when made again";
    // The store is freed and its file removed so that later tests start without the saved SlipOpen
    // value.
    FreeTestParams();
    std::remove(GetParamsFileName().c_str());
}

TEST_F(MainWindow, DriverThatCannotBeMadeIsReportedAndTheWindowStillOpens)
{
    // The hook throws while the driver is being made. The window must show one message made of a
    // fixed prefix and the exception text, and still open on group 0.
    vontel::ScopedCreateHook failing([](vontel::Vontel&) { throw vontel::CreateError("Класс не зарегистрирован"); });
    Open();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Ошибка создания объекта драйвера: Класс не зарегистрирован");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->ShownPage(), window->GroupPage(0));
}

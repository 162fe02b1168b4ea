// Pages, their list and the page operation.
#include "CountingPage.h"
#include "Dialogs.h"
#include "EError.h"
#include "Page.h"
#include "PageNotifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quorbin;
using quorbin::testing::TCountingPage;
using quorbin::testing::TCountingSubPage;

namespace {

// Records what the result panel would see: each change with the state of the page's button.
struct NotifierLog {
    // Reads the button's state at the moment each change is heard, so the log shows whether the
    // notifier runs before or after the buttons change.
    explicit NotifierLog(const QPushButton* button)
    {
        PageNotifier().SetOnChange([this, button](TPageNotifier*, TChangeType type) {
            events.push_back(QString(type == ctStart ? "start" : "stop") + (button->isEnabled() ? "+on" : "+off"));
        });
    }
    // The handler captures this and the button, so it is removed when the log goes.
    ~NotifierLog() { PageNotifier().SetOnChange(nullptr); }
    std::vector<QString> events;
};

// A message box that notes whether the page's button was enabled when it was shown.
class ButtonAwareDialogs : public common::RecordingDialogs {
public:
    explicit ButtonAwareDialogs(const QPushButton* button) : m_button(button) {}
    void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) override
    {
        // The button's state is taken before the box is recorded, that is, at the moment it is
        // shown.
        buttonEnabledAtMessage = m_button->isEnabled();
        RecordingDialogs::message(parent, title, text, icon);
    }
    bool buttonEnabledAtMessage = false;

private:
    const QPushButton* m_button;
};

// The widgets are children of page, so they go with it; page is declared first, so it exists when
// these initialisers run. btnOff starts disabled to show that PageOperation enables every button
// afterwards, and chkFlag shows that non-buttons are left alone.
struct OperationPage {
    TPage page;
    QPushButton* btnRun = new QPushButton(&page);
    QPushButton* btnOff = new QPushButton(&page);
    QToolButton* tbTool = new QToolButton(&page);
    QCheckBox* chkFlag = new QCheckBox(&page);

    OperationPage() { btnOff->setEnabled(false); }
};

} // namespace

TEST(Pages, PagesEnterAndLeaveOnlyThroughSetOwner)
{
    TPages pages;
    TPages other;
    auto first = std::make_unique<TCountingPage>();
    auto second = std::make_unique<TCountingSubPage>();
    // SetOwner appends the page to the list, so list order is the order of these calls.
    first->SetOwner(&pages);
    second->SetOwner(&pages);
    ASSERT_EQ(pages.Count(), 2);
    EXPECT_EQ(pages.Items(1), second.get());
    // PageByClass returns the first page whose class is the given one or derives from it, so first
    // wins over the subclass page.
    EXPECT_EQ(pages.PageByClass(&TCountingPage::staticMetaObject), first.get()) << "the first in list order";
    EXPECT_EQ(pages.PageByClass<TCountingSubPage>(), second.get());
    EXPECT_EQ(pages.PageByClass<TPage>(), first.get());

    // Moving a page to another list removes it from the old one.
    first->SetOwner(&other);
    EXPECT_EQ(pages.Count(), 1);
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(pages.PageByClass(&TCountingPage::staticMetaObject), second.get()) << "a descendant counts";
    // A destroyed page leaves its list on its own.
    second.reset();
    EXPECT_EQ(pages.Count(), 0) << "a page leaves its list when it is destroyed";
    EXPECT_EQ(pages.PageByClass<TPage>(), nullptr);
    // SetOwner(nullptr) removes the page without entering it anywhere.
    first->SetOwner(nullptr);
    EXPECT_EQ(other.Count(), 0);
}

// A place kept for a page made later: however it is first asked for, the page is made once, stands
// at its place in the list, and pages before it are found without making it.
TEST(Pages, AKeptPlaceMakesItsPageOnceWhenFirstAskedFor)
{
    // Each mode is a different first request for the kept page; the last mode checks that the list
    // enters a made page even when the maker does not.
    enum class Ask { Index, ClassObject, ClassType, Maker, UnknownClass, MakerLeavesEnteringToTheList };
    const struct {
        const char* name;
        Ask ask;
    } cases[] = {
        {"by index", Ask::Index},
        {"by meta-object", Ask::ClassObject},
        {"by C++ type", Ask::ClassType},
        {"through what the list returned", Ask::Maker},
        {"by class, the kept class unknown", Ask::UnknownClass},
        {"a page the maker does not enter itself", Ask::MakerLeavesEnteringToTheList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPages pages;
        auto first = std::make_unique<TCountingPage>();
        first->SetOwner(&pages);
        int made = 0;
        std::unique_ptr<TCountingSubPage> kept;
        // AddDeferred keeps a place holding a class meta-object, or nullptr, and a maker. It
        // returns a callable that makes the page on the first call and gives the same page
        // afterwards.
        const auto ask = pages.AddDeferred(c.ask == Ask::UnknownClass ? nullptr : &TCountingSubPage::staticMetaObject, [&] {
            ++made;
            kept = std::make_unique<TCountingSubPage>();
            if (c.ask != Ask::MakerLeavesEnteringToTheList) kept->SetOwner(&pages);
            return kept.get();
        });
        auto last = std::make_unique<TCountingSubPage>();
        last->SetOwner(&pages);
        ASSERT_EQ(pages.Count(), 3);
        // MadeItems reports the unmade place as nullptr without making it.
        EXPECT_EQ(pages.MadeItems(1), nullptr);
        EXPECT_EQ(pages.MadeItems(2), last.get()) << "a page made after the kept place comes after it";
        // The search stops at index 0, before reaching the kept place, so nothing is made.
        EXPECT_EQ(pages.PageByClass(&TCountingPage::staticMetaObject), first.get());
        EXPECT_EQ(made, 0) << "an earlier page is found without making the kept one";

        TPage* page = nullptr;
        switch (c.ask) {
        case Ask::Index: page = pages.Items(1); break;
        case Ask::ClassObject:
        // With no class given, the list cannot rule the place out and makes it during the search.
        // The kept page at index 1 must be returned, not last at index 2.
        case Ask::UnknownClass: page = pages.PageByClass(&TCountingSubPage::staticMetaObject); break;
        case Ask::ClassType: page = pages.PageByClass<TCountingSubPage>(); break;
        case Ask::Maker:
        case Ask::MakerLeavesEnteringToTheList: page = ask(); break;
        }
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(page, kept.get()) << "the kept page, not the later one of the same class";
        EXPECT_EQ(pages.MadeItems(1), kept.get());
        EXPECT_EQ(kept->Owner(), &pages);
        EXPECT_EQ(pages.Items(1), kept.get());
        // A second request returns the same page without calling the maker again.
        EXPECT_EQ(ask(), kept.get());
        EXPECT_EQ(made, 1);
        EXPECT_EQ(pages.Count(), 3);
        // Destroying the made page frees its place as well: the count goes from 3 to 2.
        kept.reset();
        EXPECT_EQ(pages.Count(), 2) << "a made page leaves its place when it is destroyed";
    }
}

TEST(Pages, AKeptPlaceOfAnotherClassIsNotMadeAndAListWithKeptPlacesGoesCleanly)
{
    QPointer<TPage> made;
    {
        TPages pages;
        int makes = 0;
        // This place is declared as TPage, which does not derive from TCountingPage, so the search
        // below skips it without calling its maker.
        pages.AddDeferred(&TPage::staticMetaObject, [&] { return ++makes, new TPage; });
        pages.AddDeferred(&TCountingSubPage::staticMetaObject, [&] { return ++makes, made = new TCountingSubPage, made.data(); });
        TCountingPage* found = pages.PageByClass<TCountingPage>();
        EXPECT_EQ(found, made.data());
        EXPECT_EQ(makes, 1) << "the plain page's place stays as it is";
    }
    // The list deleted the page its maker had created.
    EXPECT_TRUE(made.isNull()) << "the list destroys the pages it made";
}

TEST(Pages, DestroyingTheListDestroysItsPagesAndTheirChildPages)
{
    QPointer<TPage> container;
    QPointer<TPage> child;
    QPointer<TPage> loose;
    {
        TPages pages;
        container = new TCountingPage;
        container->SetOwner(&pages);
        // The child is both a Qt child of container and a member of the list; the test expects all
        // three pages gone once the list is destroyed.
        child = new TCountingPage(container);
        child->SetOwner(&pages);
        loose = new TCountingPage;
        loose->SetOwner(&pages);
    }
    EXPECT_TRUE(container.isNull());
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(loose.isNull());
}

TEST(PageOperation, ButtonsAreOffWhileItRunsAndAllOnAfterwards)
{
    OperationPage p;
    NotifierLog log(p.btnRun);
    bool ranWithButtonsOff = false;
    // While the body runs, push and tool buttons are disabled and the check box stays enabled.
    p.page.PageOperation([&] {
        ranWithButtonsOff = !p.btnRun->isEnabled() && !p.tbTool->isEnabled() && p.chkFlag->isEnabled();
    });
    EXPECT_TRUE(ranWithButtonsOff);
    // The notifier hears of the start before the buttons go off and of the stop before they come back.
    EXPECT_EQ(log.events, (std::vector<QString>{"start+on", "stop+off"}));
    EXPECT_TRUE(p.btnRun->isEnabled());
    EXPECT_TRUE(p.tbTool->isEnabled());
    // PageOperation enables every button afterwards, including btnOff, which was off before it
    // started.
    EXPECT_TRUE(p.btnOff->isEnabled()) << "enabling a page enables every button";
}

TEST(PageOperation, ErrorsAreShownAfterTheButtonsAreBackAbortsNotAtAll)
{
    const struct {
        const char* name;
        std::function<void()> body;
        const char* message; // nullptr: no box
    } cases[] = {
        {"success", [] { TPage::Check(0); }, nullptr},
        {"non-zero result", [] { TPage::Check(80); }, nullptr},
        {"input error", [] { throw common::EError("Некорректное значение в поле\r\n\"Сумма\""); }, "Некорректное значение в поле\r\n\"Сумма\""},
        {"other error", [] { throw std::runtime_error("boom"); }, "boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OperationPage p;
        NotifierLog log(p.btnRun);
        ButtonAwareDialogs dialogs(p.btnRun);
        // For this iteration, messages go to the recording dialogs instead of real boxes.
        common::ScopedDialogs scope(dialogs);
        bool after = false;
        p.page.PageOperation([&] {
            c.body();
            after = true;
        });
        EXPECT_EQ(log.events.size(), 2u) << "ctStop comes in every case";
        EXPECT_TRUE(p.btnRun->isEnabled());
        if (!c.message) {
            EXPECT_TRUE(dialogs.messages.empty());
            continue;
        }
        // The body stopped at the throw.
        EXPECT_FALSE(after);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
        // The box appears only after the buttons are back on.
        EXPECT_TRUE(dialogs.buttonEnabledAtMessage);
    }
}

TEST(PageOperation, ConnectedButtonRunsItsHandlerAndGetsTheFocusBack)
{
    struct Page : TPage {
        QPushButton* btnGo = new QPushButton(this);
        int runs = 0;
        bool focusedDuring = true;
        // ConnectOperation makes a click on btnGo run Go as a page operation.
        Page() { ConnectOperation(btnGo, &Page::Go); }
        void Go()
        {
            ++runs;
            focusedDuring = btnGo->hasFocus();
        }
    } page;
    // The page is shown and made active so that btnGo can hold the keyboard focus.
    page.show();
    QApplication::setActiveWindow(&page);
    page.btnGo->setFocus();
    page.btnGo->click();
    EXPECT_EQ(page.runs, 1);
    // During the run the button is disabled, so it loses the focus.
    EXPECT_FALSE(page.focusedDuring) << "a disabled button loses the focus";
    // The focus goes back to the button once the operation ends.
    EXPECT_TRUE(page.btnGo->hasFocus());
}

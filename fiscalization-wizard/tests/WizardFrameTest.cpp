// Mouse events as the window system delivers them: a double click's second press arrives as it does
// from a real mouse.
#define QTEST_QPA_MOUSE_HANDLING
#include "QtPrinters.h"
#include "TestPages.h"
#include "Wait.h"
#include "WizardDriver.h"
#include "WizardPages.h"
#include "fmuMain.h"
#include "Pellingo.h"
#include "DriverUseWhileRunning.h"
#include "WorkThread.h"
#include "fmuSelectWorkType.h"

#include <Dialogs.h>
#include <EError.h>
#include <Vontel.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace pellingo {
namespace {

using testing::GoTo;
using testing::PageA;
using testing::PageB;
using testing::PageC;
using testing::TestPage;

// A main window over test pages A, B and C (in that order unless a test says otherwise), shown
// offscreen, with message boxes recorded.
class WizardFrame : public ::testing::Test {
protected:
    // Resets the global controller first, so every window, including the second one in Caption,
    // starts from a fresh TController. Without a page function it adds PageA, PageB and PageC in
    // that order and keeps pointers to them in a, b and c.
    void Build(std::function<void(TfmMain&)> pages = {})
    {
        Controller() = TController();
        TfmMain::Options options;
        options.programDir = dir.path();
        options.createPages = pages ? std::move(pages) : [this](TfmMain& w) {
            a = Add<PageA>(w);
            b = Add<PageB>(w);
            c = Add<PageC>(w);
        };
        window = std::make_unique<TfmMain>(options);
        window->show();
    }
    // The window takes the page through the unique_ptr. The raw pointer is kept only so tests can
    // inspect and script the page.
    template <class Page>
    static Page* Add(TfmMain& w)
    {
        auto page = std::make_unique<Page>();
        Page* raw = page.get();
        w.AddWizardPage(std::move(page));
        return raw;
    }
    void ClickNext() { window->NextButton()->click(); }
    void ClickPrev() { window->PrevButton()->click(); }
    void ClickHome() { window->HomeButton()->click(); }
    // Reads the current page from the controller, not from the window, so the checks follow the
    // controller's own record of it.
    TParamPage* Current() const { return Controller().CurrentPage; }

    // The window's program directory. Caption writes Q7.ini into it between its two Builds.
    QTemporaryDir dir;
    common::RecordingDialogs dialogs;
    // Declared after dialogs, so it is constructed after the recorder it refers to and destroyed
    // before it.
    common::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<TfmMain> window;
    // Null until Build's default page function runs. A test with its own page function sets these
    // pointers inside it.
    TestPage* a = nullptr;
    TestPage* b = nullptr;
    TestPage* c = nullptr;
};

// After show, page 0 has been shown once, Back is disabled, and the controller's next-page class
// starts as the home page class.
TEST_F(WizardFrame, StartsOnPageZero)
{
    Build();
    EXPECT_EQ(window->PageIndex(), 0);
    EXPECT_EQ(Current(), a);
    EXPECT_EQ(a->shows, 1);
    EXPECT_EQ(window->TopText(), "A");
    EXPECT_FALSE(window->PrevButton()->isEnabled()) << "no way back from page 0";
    EXPECT_TRUE(window->NextButton()->isEnabled());
    EXPECT_EQ(Controller().NextPageClass, HomePageClass());
}

// GoTo names a class, not a page. Each forward move sets the target's PrevPage to the page it
// left, so Back goes from B to C and then from C to A. C is shown a second time on that way back.
TEST_F(WizardFrame, MovesByClassAndBackAlongTheChain)
{
    Build();
    a->onNext = GoTo<PageC>;
    ClickNext();
    EXPECT_EQ(Current(), c);
    EXPECT_EQ(window->TopText(), "C");
    EXPECT_EQ(c->PrevPage, a);
    EXPECT_TRUE(window->PrevButton()->isEnabled());
    c->onNext = GoTo<PageB>;
    ClickNext();
    EXPECT_EQ(Current(), b) << "the first page of the class, in list order";
    EXPECT_EQ(b->PrevPage, c);
    ClickPrev();
    EXPECT_EQ(Current(), c);
    EXPECT_EQ(b->prevs, 1);
    ClickPrev();
    EXPECT_EQ(Current(), a) << "repeated back walks the chain of forward moves";
    EXPECT_EQ(c->shows, 2);
}

// A double click on "Далее >" or "< Назад" is one click: its second press would act on the page the
// first one led to (a registration run by the first click would leave its report page unseen).
TEST_F(WizardFrame, ADoubleClickMovesOnePage)
{
    Build();
    // Simulated mouse events go through the window system here, so the window must be exposed
    // before the double click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    a->onNext = GoTo<PageB>;
    b->onNext = GoTo<PageC>;
    // Both presses land on Next. Only the first one acts: A's onNext runs and B's never does.
    QTest::mouseDClick(window->NextButton(), Qt::LeftButton);
    EXPECT_EQ(Current(), b);
    EXPECT_EQ(a->nexts, 1);
    EXPECT_EQ(b->nexts, 0);
    ClickNext();
    ASSERT_EQ(Current(), c);
    // From C, the double click on Back reaches B once. B's Back is never run, so prevs stays 0.
    QTest::mouseDClick(window->PrevButton(), Qt::LeftButton);
    EXPECT_EQ(Current(), b);
    EXPECT_EQ(b->prevs, 0);

    // Two clicks apart are two.
    QTest::mouseClick(window->NextButton(), Qt::LeftButton, {}, {}, QTest::mouseDoubleClickInterval + 1);
    // Each click is delayed past the double-click interval, so the two presses count as separate
    // clicks rather than one double click.
    QTest::mouseClick(window->NextButton(), Qt::LeftButton, {}, {}, QTest::mouseDoubleClickInterval + 1);
    EXPECT_EQ(Current(), c);
}

// C is placed before B here, yet the move to class PageB lands on C. A page matches the target
// when its class inherits it, and the first match in list order wins.
TEST_F(WizardFrame, DerivedPageIsOfItsBaseClass)
{
    Build([this](TfmMain& w) {
        a = Add<PageA>(w);
        c = Add<PageC>(w);
        b = Add<PageB>(w);
    });
    a->onNext = GoTo<PageB>;
    ClickNext();
    EXPECT_EQ(Current(), c);
}

// TfmSelectWorkType is not among the pages added, so the move falls back to page 0.
TEST_F(WizardFrame, UnknownTargetLeadsToPageZero)
{
    Build();
    a->onNext = GoTo<PageB>;
    ClickNext();
    b->onNext = GoTo<TfmSelectWorkType>;
    ClickNext();
    EXPECT_EQ(window->PageIndex(), 0);
    EXPECT_EQ(Current(), a);
}

TEST_F(WizardFrame, NextWithoutTargetStays)
{
    Build();
    a->onNext = GoTo<PageB>;
    ClickNext();
    b->onNext = [] {}; // names no page; the target of the move before must not be reused
    ClickNext();
    EXPECT_EQ(Current(), b);
    EXPECT_EQ(b->shows, 1) << "not shown again";
    EXPECT_EQ(b->PrevPage, a) << "the way back is intact";
    ClickPrev();
    EXPECT_EQ(Current(), a);
}

// Moving onto the page already shown neither shows it again nor makes it its own way back.
TEST_F(WizardFrame, NextOntoThePageShownKeepsItsWayBack)
{
    Build();
    a->onNext = GoTo<PageB>;
    ClickNext();
    b->onNext = GoTo<PageB>;
    ClickNext();
    EXPECT_EQ(Current(), b);
    EXPECT_EQ(b->shows, 1) << "no second FormShow";
    EXPECT_EQ(b->PrevPage, a) << "never its own way back";
    ClickPrev();
    EXPECT_EQ(Current(), a);
}

// The EError text goes into one recorded box with the critical icon, and the page stays where it
// was.
TEST_F(WizardFrame, ErrorsInNextAreShownAndTheWizardStays)
{
    Build();
    a->onNext = [] { throw common::EError("Ошибка 51, Неверный параметр"); };
    ClickNext();
    EXPECT_EQ(Current(), a);
    EXPECT_EQ(window->PageIndex(), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("Ошибка 51, Неверный параметр"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);

    a->onNext = [] { throw common::EAbort(); };
    ClickNext();
    EXPECT_EQ(dialogs.messages.size(), 1u) << "a silent abort shows nothing";
}

// A FormShow that throws still completes the move: the page becomes current, its caption shows and
// one box reports the error. B keeps Next enabled after its failure. C, with nextAfterFailedShow
// cleared, leaves Next disabled.
TEST_F(WizardFrame, ErrorsWhileShowingAreShownAndTheShowingCompletes)
{
    Build();
    b->onFormShow = [] { throw common::EError("show failed"); };
    c->onFormShow = b->onFormShow;
    c->nextAfterFailedShow = false;
    a->onNext = GoTo<PageB>;
    ClickNext();
    EXPECT_EQ(Current(), b);
    EXPECT_EQ(window->PageIndex(), 1);
    EXPECT_EQ(window->TopText(), "B");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(window->NextButton()->isEnabled());
    b->onNext = GoTo<PageC>;
    ClickNext();
    EXPECT_EQ(Current(), c);
    EXPECT_FALSE(window->NextButton()->isEnabled()) << "a page that needs what its showing found";
}

// With Next disabled, calling the controller's Next does nothing. Showing a page again, here
// through Back, re-enables Next, Home and the menu button.
TEST_F(WizardFrame, ShowingEnablesTheButtons)
{
    Build();
    a->onNext = GoTo<PageB>;
    ClickNext();
    Controller().EnableNext(false);
    Controller().EnableHome(false);
    Controller().EnableSettings(false);
    Controller().Next(); // a double click in the page's list
    EXPECT_EQ(b->nexts, 0) << "nothing happens while Next is disabled";
    ClickPrev();
    EXPECT_TRUE(window->NextButton()->isEnabled());
    EXPECT_TRUE(window->HomeButton()->isEnabled());
    EXPECT_TRUE(window->MenuButton()->isEnabled());
}

// With no properties handler set, the menu button shows an information box. After InitDriver and
// with a handler set, the handler runs once and no box appears.
TEST_F(WizardFrame, DriverSettingsButtonSaysWhenTheDriverHasNoDialog)
{
    Build();
    vontel::Vontel::SetShowPropertiesHandler(nullptr);
    window->MenuButton()->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("У драйвера нет окна свойств. Параметры связи задаются на "
                                                          "страницах подключения мастера."));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Information);

    InitDriver();
    int shown = 0;
    vontel::Vontel::SetShowPropertiesHandler([&shown](vontel::Vontel&) {
        ++shown;
        return 0;
    });
    window->MenuButton()->click();
    // The handler is cleared right after the click, so it never outlives the local counter it
    // captures by reference.
    vontel::Vontel::SetShowPropertiesHandler(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialogs.messages.size(), 1u) << "the driver's own dialog, no message";
}

// Home from C runs C's home hook and shows page 0 again, which resets the next-page class to the
// home class.
TEST_F(WizardFrame, HomeGoesToPageZeroAndKeepsItsNextState)
{
    Build();
    a->onNext = GoTo<PageC>;
    ClickNext();
    ClickHome();
    EXPECT_EQ(c->homes, 1);
    EXPECT_EQ(Current(), a);
    EXPECT_EQ(Controller().NextPageClass, HomePageClass());
    EXPECT_EQ(a->shows, 2);

    // Page 0 disables Next (no usable driver); home from it must not enable it again.
    Controller().EnableNext(false);
    // Home while already on page 0 does not show it again, so the Next state that page 0 set is
    // left as it is.
    ClickHome();
    EXPECT_EQ(a->shows, 2) << "page 0 is not shown again";
    EXPECT_FALSE(window->NextButton()->isEnabled());
    EXPECT_TRUE(window->HomeButton()->isEnabled());
}

// When the current page has no PrevPage, Back falls back to page 0.
TEST_F(WizardFrame, BackFromAPageWithoutWayBackGoesToPageZero)
{
    Build();
    a->onNext = GoTo<PageC>;
    ClickNext();
    c->PrevPage = nullptr;
    ClickPrev();
    EXPECT_EQ(Current(), a);
}

// BeginDriverUse disables all four buttons. Neither the Enable calls nor ShowPageByIndex bring
// them back until EndDriverUse.
TEST_F(WizardFrame, DriverUseKeepsTheButtonsDisabled)
{
    Build();
    a->onNext = GoTo<PageB>;
    ClickNext();
    Controller().BeginDriverUse();
    const auto allDisabled = [this] {
        return !window->NextButton()->isEnabled() && !window->PrevButton()->isEnabled() &&
               !window->HomeButton()->isEnabled() && !window->MenuButton()->isEnabled();
    };
    EXPECT_TRUE(allDisabled());
    Controller().EnablePrev(true);
    Controller().EnableSettings(true);
    window->ShowPageByIndex(1);
    EXPECT_TRUE(allDisabled()) << "nothing re-enables them while a task uses the driver";
    // While the driver is in use, Prev leaves the current page at B.
    Controller().Prev();
    EXPECT_EQ(Current(), b);
    Controller().EndDriverUse();
    EXPECT_TRUE(window->NextButton()->isEnabled());
    EXPECT_TRUE(window->PrevButton()->isEnabled());
    EXPECT_TRUE(window->MenuButton()->isEnabled());
}

// A task that holds until released.
class HeldTask : public TWorkThread {
public:
    HeldTask() : TWorkThread("held") {}
    // Sets release before Stop and JoinThread, so a DoExecute that is still looping ends and the
    // join can return.
    ~HeldTask() override
    {
        release = true;
        Stop();
        JoinThread();
    }
    std::atomic<bool> release{false};

protected:
    // Polls release every millisecond and returns once it is set, which ends the run.
    void DoExecute() override
    {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(WizardFrame, ATaskUsingTheDriverLocksTheButtonsUntilItsEnd)
{
    Build();
    a->onNext = GoTo<PageB>;
    ClickNext();
    auto task = std::make_unique<HeldTask>();
    auto* lock = new TDriverUseWhileRunning(task.get());
    QSignalSpy completed(task.get(), &TWorkThread::Completed);
    // While the task runs, the lock holds driver use, so Prev and the menu button stay disabled.
    task->Execute();
    EXPECT_TRUE(lock->Holding());
    EXPECT_FALSE(window->PrevButton()->isEnabled()) << "no way back while the check uses the driver";
    EXPECT_FALSE(window->MenuButton()->isEnabled()) << "nor the driver settings";
    task->release = true;
    ASSERT_TRUE(testing::WaitUntil([&] { return completed.count() == 1; }));
    EXPECT_TRUE(window->PrevButton()->isEnabled());
    EXPECT_TRUE(window->MenuButton()->isEnabled());

    task->release = false;
    task->Execute();
    task->release = true;
    // The second Execute comes before the first run's end was reported. Only one hold is taken,
    // and the buttons return after both completions.
    task->Execute(); // again before the first end was reported: one hold
    ASSERT_TRUE(testing::WaitUntil([&] { return completed.count() == 2; }));
    EXPECT_TRUE(window->NextButton()->isEnabled());

    task->release = false;
    task->Execute();
    // Destroying the task while it runs goes through HeldTask's destructor, which releases and
    // joins it. Next ends up enabled.
    task.reset(); // freed while it runs (the wizard closing)
    EXPECT_TRUE(window->NextButton()->isEnabled());
}

// A close requested inside a page's onNext handler is deferred: the window stays visible inside
// the handler and hides afterwards. Every page's close hook then runs once.
TEST_F(WizardFrame, CloseWaitsForTheRunningOperation)
{
    Build();
    bool closedInside = true;
    a->onNext = [this, &closedInside] {
        window->close();
        closedInside = !window->isVisible();
    };
    ClickNext();
    EXPECT_FALSE(closedInside) << "not closed under the operation";
    ASSERT_TRUE(testing::WaitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(a->closes, 1);
    EXPECT_EQ(b->closes, 1) << "every page is told the wizard closes";
}

// Destroying the window runs C's destroy hook while the driver still exists. The driver is gone
// only after that.
TEST_F(WizardFrame, PagesGoBeforeTheDriver)
{
    Build();
    InitDriver();
    bool driverDuringPageExit = false;
    c->onDestroy = [&] { driverDuringPageExit = DriverExists(); };
    window.reset();
    EXPECT_TRUE(driverDuringPageExit) << "a page's task may still use the driver while it stops";
    EXPECT_FALSE(DriverExists());
}

// MakeCaption ends with the pointer width in bits, and with " [Q7]" added when the flag is set. An
// empty Q7.ini in the program directory turns on Q7Mode at the next Build.
TEST_F(WizardFrame, Caption)
{
    EXPECT_EQ(TfmMain::MakeCaption("1.0.0.1", false),
              QString::fromUtf8("ЛОРВИК: Мастер фискализации 1.0.0.1 (%1-bit)").arg(sizeof(void*) * 8));
    EXPECT_TRUE(TfmMain::MakeCaption("1.0.0.1", true).endsWith("-bit) [Q7]"));
    Build();
    EXPECT_FALSE(Controller().Q7Mode);
    EXPECT_FALSE(window->windowTitle().contains("[Q7]"));
    std::ofstream(dir.filePath("Q7.ini").toStdString()) << "";
    Build();
    EXPECT_TRUE(Controller().Q7Mode);
    EXPECT_TRUE(window->windowTitle().endsWith(" [Q7]"));
}

// The window built with no page function holds the wizard's own list of 31 pages. Index 2 is of
// the home page class, and Next from the connect page goes to index 18.
TEST_F(WizardFrame, TheWizardsPageList)
{
    Controller() = TController();
    TfmMain::Options options;
    options.programDir = dir.path();
    TfmMain w(options);
    ASSERT_EQ(w.Pages().Count(), 31);
    EXPECT_EQ(w.Pages().GetItem(0)->Caption(), QString::fromUtf8("Подключите устройство"));
    EXPECT_EQ(w.Pages().GetItem(2)->metaObject(), HomePageClass());
    EXPECT_EQ(w.Pages().GetItem(30)->Caption(), QString::fromUtf8("Проверка состояния"));
    EXPECT_EQ(w.size(), QSize(730, 458)) << "every page fits the first size";
    w.show();
    EXPECT_EQ(w.TopText(), QString::fromUtf8("Подключите устройство"));
    // The driver stand-in is recent enough: the connect page leads on to the choice of the port type.
    w.NextButton()->click();
    EXPECT_EQ(w.PageIndex(), 18);
    EXPECT_EQ(w.TopText(), QString::fromUtf8("Выберите тип подключения к ККТ"));
}

// WaitProcessingEvents keeps handling events while it waits, so a 5 ms timer ticks at least twice
// during 60 ms.
TEST_F(WizardFrame, BusyWaitKeepsTimersRunning)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    WaitProcessingEvents(60);
    EXPECT_GE(ticks, 2);
}

// SetOwner appends a page to a list, and Index follows its position there. Deleting a page removes
// it and shifts the later ones down. SetOwner to another list moves the page. SetOwner(nullptr)
// detaches it, its Index becomes -1, and the test deletes it itself.
TEST(ParamPages, OwnershipAndTags)
{
    auto pages = std::make_unique<TParamPages>();
    auto* first = new PageA;
    auto* second = new PageB;
    first->SetOwner(pages.get());
    second->SetOwner(pages.get());
    second->Tag = 7;
    EXPECT_EQ(pages->Count(), 2);
    EXPECT_EQ(second->Index(), 1);
    EXPECT_EQ(pages->PageIndexByTag(7), 1);
    EXPECT_EQ(pages->PageIndexByTag(8), -1);
    delete first;
    EXPECT_EQ(pages->Count(), 1) << "a page leaves its list when freed";
    EXPECT_EQ(second->Index(), 0);
    TParamPages other;
    second->SetOwner(&other);
    EXPECT_EQ(pages->Count(), 0);
    EXPECT_EQ(other.Count(), 1);
    second->SetOwner(nullptr);
    EXPECT_EQ(second->Index(), -1);
    delete second;
}

} // namespace
} // namespace pellingo

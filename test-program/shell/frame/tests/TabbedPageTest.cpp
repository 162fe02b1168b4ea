// The group container and its multi-line tabs.
#include "CountingPage.h"
#include "PageControl.h"
#include "TabbedPage.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorbin;
using quorbin::testing::TCountingPage;

namespace {

// Clicks a tab where the operator would, on the widget under that point.
void ClickTab(TPageControl* tabs, int index)
{
    // The point is the tab's center in the control's coordinates, and the click goes to whichever
    // child widget lies there, so the test passes only if the tab really receives the operator's
    // click; if nothing covers that point the assertion fails and the helper returns without
    // clicking.
    const QPoint at = tabs->TabRect(index).center();
    QWidget* target = tabs->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(tabs, at));
}

// Fourteen counting pages p0..p13 on sheets ts0..ts13, each with a long caption, in a group 420 by
// 300 pixels that is shown before each test.
class TabbedPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 14; ++i) {
            auto* page = new TCountingPage;
            page->setObjectName(QStringLiteral("p%1").arg(i));
            group.AddPage(page, QStringLiteral("Вкладка номер %1").arg(i), QStringLiteral("ts%1").arg(i));
        }
        group.resize(420, 300);
        group.show();
        // Whatever adding and showing the pages logged is dropped, so each test's expected log
        // counts only its own steps.
        TCountingPage::Log().clear();
    }
    TfmTabbedPage group;
};

} // namespace

TEST_F(TabbedPageTest, SheetsHoldTheirPagesUnderStableNames)
{
    TPageControl* tabs = group.PageControl();
    ASSERT_EQ(tabs->PageCount(), 14);
    EXPECT_EQ(tabs->objectName(), "PageControl");
    EXPECT_EQ(tabs->Sheet(3)->objectName(), "ts3");
    EXPECT_EQ(tabs->Caption(3), "Вкладка номер 3");
    EXPECT_EQ(group.TabPage(3)->objectName(), "p3");
    EXPECT_EQ(group.TabPage(3)->parentWidget(), tabs->Sheet(3));
    // Index 14 is one past the last tab, and TabPage gives null there rather than failing.
    EXPECT_EQ(group.TabPage(14), nullptr);
}

TEST_F(TabbedPageTest, ShowingAndLeavingTheGroupReachTheActiveTab)
{
    group.PageControl()->SetActivePageIndex(2);
    // A tab change made by code sends neither UpdateObject nor UpdatePage; only the group's own
    // calls below reach p2.
    EXPECT_TRUE(TCountingPage::Log().isEmpty()) << "a change made by code is silent";
    group.UpdatePage();
    group.UpdateObject();
    EXPECT_EQ(TCountingPage::Log(), (QStringList{"p2.UpdatePage", "p2.UpdateObject"}));
}

TEST_F(TabbedPageTest, OperatorTabChangeLeavesTheOldAndShowsTheNew)
{
    TPageControl* tabs = group.PageControl();
    ClickTab(tabs, 5);
    EXPECT_EQ(tabs->ActivePageIndex(), 5);
    // Going from tab 0 to tab 5 by click, the old page gets UpdateObject first, then the new page
    // gets UpdatePage.
    EXPECT_EQ(TCountingPage::Log(), (QStringList{"p0.UpdateObject", "p5.UpdatePage"}));
    TCountingPage::Log().clear();
    ClickTab(tabs, 5);
    EXPECT_TRUE(TCountingPage::Log().isEmpty()) << "clicking the active tab changes nothing";
    // Ctrl+Tab on the active sheet moves to the next tab, 5 to 6, with the same leave-then-show
    // pair.
    QTest::keyClick(tabs->Sheet(5), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->ActivePageIndex(), 6);
    EXPECT_EQ(TCountingPage::Log(), (QStringList{"p5.UpdateObject", "p6.UpdatePage"}));
}

TEST_F(TabbedPageTest, TabsWrapIntoRowsWithTheActiveRowLowest)
{
    TPageControl* tabs = group.PageControl();
    ASSERT_GT(tabs->RowCount(), 1) << "fourteen tabs do not fit 420 pixels";
    // The first, the last and a middle tab, so each may sit in a different row before it is
    // chosen.
    for (int active : {0, 13, 6}) {
        SCOPED_TRACE(active);
        tabs->SetActivePageIndex(active);
        int lowest = 0;
        // The lowest row is the largest top among all tab rectangles; the chosen tab's top must
        // equal it.
        for (int i = 0; i < tabs->PageCount(); ++i) lowest = std::max(lowest, tabs->TabRect(i).top());
        EXPECT_EQ(tabs->TabRect(active).top(), lowest);
        EXPECT_LE(tabs->TabRect(13).right(), tabs->width());
        // Every tab has a place of its own.
        for (int i = 0; i < tabs->PageCount(); ++i) {
            // Each pair is checked once: for 14 tabs that is 91 pairs.
            for (int j = i + 1; j < tabs->PageCount(); ++j) EXPECT_FALSE(tabs->TabRect(i).intersects(tabs->TabRect(j)));
        }
    }
    // Sheet 0's top, in the control's coordinates, must lie at or below the row count times a
    // tab's height.
    EXPECT_GE(tabs->Sheet(0)->mapTo(tabs, QPoint(0, 0)).y(), tabs->RowCount() * tabs->TabRect(0).height())
        << "the sheets sit below every row";
}

// Screen readers and automation find the tabs by name, see which is chosen and can choose another,
// which then changes pages as the operator's click does.
TEST_F(TabbedPageTest, TabsAreNamedPageTabsThatPressingSelects)
{
    TPageControl* tabs = group.PageControl();
    // The widget under tab 0's center is the tab bar, and its accessible interface is the tab
    // list.
    QWidget* bar = tabs->childAt(tabs->TabRect(0).center());
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), 14);
    for (int i = 0; i < 14; ++i) {
        QAccessibleInterface* tab = list->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("Вкладка номер %1").arg(i));
        EXPECT_EQ(tab->state().selected, i == 0);
        // The accessible rectangle is in screen coordinates: the tab's rectangle in control
        // coordinates, moved by the bar's position, then mapped to global through the bar.
        EXPECT_EQ(tab->rect(), QRect(bar->mapToGlobal(tabs->TabRect(i).topLeft() - bar->pos()), tabs->TabRect(i).size()));
        EXPECT_EQ(list->indexOfChild(tab), i);
        EXPECT_EQ(tab->parent(), list);
    }
    // Index 14 is past the last child and gives null.
    EXPECT_EQ(list->child(14), nullptr);
    // childAt takes screen coordinates, so the center of tab 9's own rectangle must find tab 9.
    EXPECT_EQ(list->childAt(list->child(9)->rect().center().x(), list->child(9)->rect().center().y()), list->child(9));

    // The press action changes pages exactly as a click does, with the same leave-then-show log.
    list->child(5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tabs->ActivePageIndex(), 5);
    EXPECT_TRUE(list->child(5)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_EQ(TCountingPage::Log(), (QStringList{"p0.UpdateObject", "p5.UpdatePage"}));
}

// A tab whose page is made when first needed: not before, once, filling its sheet, and whichever
// way the tab comes first (the operator's click, a change by code, its page asked for).
TEST(TabbedPageDeferred, ATabsPageIsMadeOnceWhenItsSheetFirstShowsOrItIsAskedFor)
{
    TCountingPage::Log().clear();
    // Not the fixture: this group's pages are made by factories that create a counting page on
    // sheet i, place it there, and record its name in made.
    TfmTabbedPage group;
    QStringList made;
    for (int i = 0; i < 4; ++i) {
        group.AddDeferredPage(QStringLiteral("Вкладка %1").arg(i), QStringLiteral("ts%1").arg(i), [&group, &made, i] {
            made << QStringLiteral("p%1").arg(i);
            auto* page = new TCountingPage(group.PageControl()->Sheet(i));
            page->setObjectName(made.back());
            group.PlacePage(i, page);
            return page;
        });
    }
    group.resize(420, 300);
    // Before show no sheet is visible, so no factory has run.
    EXPECT_TRUE(made.isEmpty()) << "nothing is made while no sheet shows";
    group.show();
    EXPECT_EQ(made, QStringList{"p0"}) << "the active tab's sheet shows";

    ClickTab(group.PageControl(), 2);
    group.PageControl()->SetActivePageIndex(1);
    EXPECT_EQ(group.TabPage(3)->objectName(), "p3");
    // The order comes from the three ways in: p2 by the click, p1 by the change from code, p3 by
    // TabPage asking for it.
    EXPECT_EQ(made, (QStringList{"p0", "p2", "p1", "p3"}));
    // Only p2's log entries are kept, and the first must be UpdatePage.
    EXPECT_EQ(TCountingPage::Log().filter("p2.").value(0), "p2.UpdatePage") << "the operator's tab shows its new page";

    group.PageControl()->SetActivePageIndex(2);
    EXPECT_EQ(group.ActivePage()->objectName(), "p2");
    // Returning to tab 2 reuses the page made by the click.
    EXPECT_EQ(made.size(), 4) << "each page made once";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(group.TabPage(i)->parentWidget(), group.PageControl()->Sheet(i));
    // The placed page fills its sheet; with a 300-pixel group that leaves it taller than 200.
    EXPECT_EQ(group.ActivePage()->size(), group.PageControl()->Sheet(2)->size());
    EXPECT_GT(group.ActivePage()->height(), 200);
}

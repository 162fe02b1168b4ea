// The list of groups and pages as data.
#include "FormRegistry.h"
#include "PageControl.h"
#include "PageList.h"
#include "ShellFixture.h"
#include "TabbedPage.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quorbin;
using quorbin::testing::ShellTest;

TEST(PageList, EighteenGroupsOfNinetyThreePagesEachClassOnce)
{
    // This test checks 18 groups holding 93 pages in all, with each class name starting with "Tfm"
    // and appearing only once across every group.
    const auto groups = PageGroups();
    ASSERT_EQ(groups.size(), 18u);
    QSet<QString> classes;
    int pages = 0;
    for (const TPageGroup& group : groups) {
        SCOPED_TRACE(group.name);
        ASSERT_FALSE(group.pages.empty());
        // A single group has no tabs, so it must hold exactly one page.
        if (group.single) {
            EXPECT_EQ(group.pages.size(), 1u);
        }
        for (const TPageEntry& entry : group.pages) {
            ++pages;
            EXPECT_TRUE(QString(entry.className).startsWith("Tfm")) << entry.className;
            EXPECT_FALSE(classes.contains(entry.className)) << entry.className;
            classes.insert(entry.className);
        }
    }
    EXPECT_EQ(pages, 93);
    int single = 0;
    // Adding the bool counts each single group as 1. Exactly three groups are single: those at
    // indices 11, 12 and 14.
    for (const TPageGroup& group : groups) single += group.single;
    EXPECT_EQ(single, 3);
    EXPECT_TRUE(groups[11].single && groups[12].single && groups[14].single);
    EXPECT_STREQ(groups[13].name, "Paxmo-K");
    EXPECT_FALSE(groups[13].translated);
    EXPECT_STREQ(groups[17].pages[8].className, "TfmCommand");
    EXPECT_STREQ(groups[9].pages[13].caption, "Авторизация");
}

TEST(PageList, EveryRegisteredClassHasItsPlace)
{
    QSet<QString> pages;
    // Each class registered for pages must appear somewhere in the page list.
    for (const TPageGroup& group : PageGroups())
        for (const TPageEntry& entry : group.pages) pages.insert(entry.className);
    for (const QString& name : RegisteredPageClasses()) EXPECT_TRUE(pages.contains(name)) << name.toStdString();
    QSet<QString> dialogs;
    // The startup dialog entries name 3 distinct classes, and each registered dialog class must be
    // one of them.
    for (const TDialogEntry& entry : StartupDialogEntries()) dialogs.insert(entry.className);
    EXPECT_EQ(dialogs.size(), 3);
    for (const QString& name : RegisteredDialogClasses()) EXPECT_TRUE(dialogs.contains(name)) << name.toStdString();
}

TEST_F(ShellTest, EveryPageIsMadeNamedAndCaptionedInItsPlace)
{
    Open();
    const auto groups = PageGroups();
    const QStringList registered = RegisteredPageClasses();
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        const TPageGroup& group = groups[static_cast<std::size_t>(g)];
        SCOPED_TRACE(group.name);
        // A group page is a tabbed container exactly when the group is not single. Each entry's
        // page is then either tab t of the container or the group page itself.
        TPage* groupPage = window->GroupPage(g);
        auto* container = qobject_cast<TfmTabbedPage*>(groupPage);
        EXPECT_EQ(container == nullptr, group.single);
        for (int t = 0; t < static_cast<int>(group.pages.size()); ++t) {
            const TPageEntry& entry = group.pages[static_cast<std::size_t>(t)];
            SCOPED_TRACE(entry.className);
            TPage* page = container ? container->TabPage(t) : groupPage;
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->objectName(), FormObjectName(entry.className));
            EXPECT_EQ(page->windowTitle(), QString::fromUtf8(entry.caption));
            if (container) {
                EXPECT_EQ(container->PageControl()->Caption(t), QString::fromUtf8(entry.caption));
            }
            // Only registered classes get the class-name check. Every other entry is checked for
            // its name and caption only.
            if (registered.contains(entry.className)) {
                EXPECT_TRUE(QString(page->metaObject()->className()).endsWith(entry.className))
                    << "the page's own class (declared with Q_OBJECT)";
            }
        }
    }
}

// The list of groups and pages as data.
#include "FormRegistry.h"
#include "PageList.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quorbin;

TEST(PageList, EighteenGroupsOfNinetyThreePagesEachClassOnce)
{
    const auto groups = PageGroups();
    ASSERT_EQ(groups.size(), 18u);
    QSet<QString> classes;
    int pages = 0;
    for (const TPageGroup& group : groups) {
        SCOPED_TRACE(group.name);
        ASSERT_FALSE(group.pages.empty());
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
    for (const TPageGroup& group : PageGroups())
        for (const TPageEntry& entry : group.pages) pages.insert(entry.className);
    for (const QString& name : RegisteredPageClasses()) EXPECT_TRUE(pages.contains(name)) << name.toStdString();
    QSet<QString> dialogs;
    for (const TDialogEntry& entry : StartupDialogEntries()) dialogs.insert(entry.className);
    EXPECT_EQ(dialogs.size(), 3);
    for (const QString& name : RegisteredDialogClasses()) EXPECT_TRUE(dialogs.contains(name)) << name.toStdString();
}

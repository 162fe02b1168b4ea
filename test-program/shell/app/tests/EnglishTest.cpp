// Quorbin started after English was chosen: the window's texts come from the English catalogue.
#include "LangUtils.h"
#include "PageControl.h"
#include "ShellFixture.h"
#include "TDriver.h"
#include "TabbedPage.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace quorbin;
using quorbin::testing::ShellTest;

TEST_F(ShellTest, EnglishAfterRestart)
{
    common::SetLanguage("EN");
    ASSERT_EQ(common::GetLanguage(), "EN") << "the first read of this run";
    Open();
    EXPECT_TRUE(window->windowTitle().startsWith("Driver test KKT ")) << window->windowTitle().toStdString();
    EXPECT_EQ(window->ListBox()->item(0)->text(), "  01. Status");
    EXPECT_EQ(window->ListBox()->item(13)->text(), "  14. Paxmo-K");
    EXPECT_EQ(Find<QLabel>("lblResult")->text(), "Result:");
    EXPECT_EQ(Find<QPushButton>("btnClose")->text(), "Close");
    EXPECT_EQ(Find<QMenu>("mnuFile")->title(), "File");
    EXPECT_TRUE(Find<QAction>("miEnglish")->isChecked());
    EXPECT_FALSE(Find<QAction>("miRussian")->isChecked());
    auto* group = qobject_cast<TfmTabbedPage*>(window->GroupPage(0));
    EXPECT_EQ(group->PageControl()->Caption(0), "Requests");
}

// A number that does not convert is reported in the language of the window.
TEST_F(ShellTest, ConversionErrorInEnglish)
{
    common::SetLanguage("EN");
    Open();
    try {
        StrToInt(u"1.5");
        FAIL() << "1.5 converted";
    } catch (const vontel::ConversionError& e) {
        EXPECT_STREQ(e.what(), "\"1.5\" is not a valid integer");
    }
}

// Quorbin started after English was chosen: the window's texts come from the English catalogue,
// and so do the driver's.
#include "LangUtils.h"
#include "PageControl.h"
#include "PortMap.h"
#include "ShellFixture.h"
#include "TDriver.h"
#include "TabbedPage.h"
#include "UniqueFd.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <pty.h>
#include <sys/file.h>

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

// The driver's texts follow the window's language, as the register's reports do: an operation's
// result, the register's mode, and a port another program holds.
TEST_F(ShellTest, DriverTextsInEnglish)
{
    common::SetLanguage("EN");
    Open();
    auto* requests = qobject_cast<TfmTabbedPage*>(window->GroupPage(0))->TabPage(0);
    auto* status = requests->findChild<QPushButton*>("btnEcrStatus");
    ASSERT_NE(status, nullptr);
    status->click();
    EXPECT_EQ(Find("edtResult")->text().toStdString(), "(0) No errors");
    const QString report = requests->findChild<QPlainTextEdit*>("Memo")->toPlainText();
    EXPECT_TRUE(report.contains("4, Closed shift")) << report.toStdString();
    EXPECT_TRUE(report.contains("0, Paper present")) << report.toStdString();

    // A serial port another program has locked.
    int master = -1;
    int slave = -1;
    char name[64] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const common::UniqueFd ownMaster(master), ownSlave(slave);
    ASSERT_EQ(::flock(slave, LOCK_EX | LOCK_NB), 0);
    common::PortMap().SetTarget(2, name);
    Driver().setComNumber(2);
    status->click();
    EXPECT_EQ(Find("edtResult")->text().toStdString(), "(-6) Port in use by another application");
}

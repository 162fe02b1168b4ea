/*
 * Tests the work-type choice page and the settlement-report page through the PageWindow fixture,
 * which opens a page, clicks "Далее >" and records driver calls and messages. The routing test
 * walks every list row, with and without Q7 mode, and checks the page class that Next names and
 * the three registration flags it sets. The other tests check the shorter list when parameter 73
 * reads 0, and that a failed report keeps the wizard on its page while a successful one leads
 * home.
 */
#include "PageWindow.h"
#include "fmuCalculationStateReport.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuKKTParamsQ7.h"
#include "fmuOFDParams.h"
#include "fmuSelectWorkType.h"
#include "WizardPages.h"

#include <QLabel>
#include <QListWidget>
#include <gmock/gmock.h>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using testing::PageWindow;
using WorkTypes = PageWindow;

TEST_F(WorkTypes, RoutesByWorkTypeAndQ7Mode)
{
    // One row per case: the list row chosen, the Q7 mode, the page class Next must name, and the
    // expected FirstTime, NewFN and IsOFDSettingMode.
    struct Case {
        int item;
        bool q7;
        const QMetaObject* next;
        bool firstTime, newFN, ofdSetting;
    };
    // Rows 1 and 2 differ only in NewFN, and Q7 mode sends both to TfmKKTParamsQ7 instead of the
    // re-registration check. Rows 3 to 5 are checked in one mode each.
    const Case cases[] = {
        {0, false, &TFmCheckStatusBeforeRegistration::staticMetaObject, true, false, false},
        {0, true, &TFmCheckStatusBeforeRegistration::staticMetaObject, true, false, false},
        {1, false, &TFmCheckStatusBeforeReRegistration::staticMetaObject, false, false, false},
        {1, true, &TfmKKTParamsQ7::staticMetaObject, false, false, false},
        {2, false, &TFmCheckStatusBeforeReRegistration::staticMetaObject, false, true, false},
        {2, true, &TfmKKTParamsQ7::staticMetaObject, false, true, false},
        {3, false, &TfmCalculationStateReport::staticMetaObject, false, false, false},
        {4, true, &TFmCheckStatusBeforeCloseFN::staticMetaObject, false, false, false},
        {5, false, &TfmOFDParams::staticMetaObject, false, false, true},
    };
    for (const Case& c : cases) {
        // A fresh window and controller for every case, so no flag set by one row can pass a later
        // check.
        window.reset();
        Controller() = TController();
        Controller().KKTName = "Виртуальная ККТ";
        Controller().KKTSN = "42";
        // Set before the page opens, so the check below shows that opening the page clears it.
        Controller().RegParams.User = "left over";
        Open<TfmSelectWorkType>();
        // Set only after the page has opened; the differing results per mode show that Next reads
        // it.
        Controller().Q7Mode = c.q7;
        EXPECT_EQ(Controller().RegParams.User, "") << "cleared for each work type";
        auto* list = Find<QListWidget>("listBox");
        ASSERT_EQ(list->count(), 6);
        list->setCurrentRow(c.item);
        ClickNext();
        // Labels failures, for example "1 in Q7 mode".
        const std::string name = std::to_string(c.item) + (c.q7 ? " in Q7 mode" : "");
        EXPECT_EQ(Controller().NextPageClass, c.next) << name;
        EXPECT_EQ(Controller().RegParams.FirstTime, c.firstTime) << name;
        EXPECT_EQ(Controller().RegParams.NewFN, c.newFN) << name;
        EXPECT_EQ(Controller().IsOFDSettingMode, c.ofdSetting) << name;
    }
    // Read from the last case's window: the label joins KKTName and KKTSN.
    EXPECT_EQ(Find<QLabel>("lblDevice")->text(), "Виртуальная ККТ, зав. номер 42");
}

TEST_F(WorkTypes, WithoutAnOFDTableFiveWorkTypes)
{
    // Set before the page opens, so the page builds its list from it.
    device->params[73] = vontel::Integer{0};
    Open<TfmSelectWorkType>();
    EXPECT_EQ(Find<QListWidget>("listBox")->count(), 5);
    EXPECT_FALSE(Controller().RegParams.OFDEnabled);
    EXPECT_EQ(Find<QListWidget>("listBox")->currentRow(), 0);
    // Opening the page records exactly one Disconnect call.
    EXPECT_EQ(DriverCalls("Disconnect").size(), 1u);
}

TEST_F(WorkTypes, SettlementReportStaysOnFailureAndReturnsOnSuccess)
{
    Open<TfmCalculationStateReport>();
    // Two answers queued in order: the first Next gets code 1 with its description, the second
    // gets 0.
    reg().Answer("FNBuildCalculationStateReport", 1,
                 {{"ResultCodeDescription", vontel::FromUtf8("Неизвестная команда")}});
    reg().Answer("FNBuildCalculationStateReport", 0);
    ClickNext();
    EXPECT_THAT(Messages(), ElementsAre("Ошибка 1, Неизвестная команда"));
    // After the failure the current page is still the one at position 0 of the window's list.
    EXPECT_EQ(Controller().CurrentPage, window->Pages().GetItem(0));
    // Cleared so the next check sees only the success message.
    dialogs.messages.clear();
    ClickNext();
    EXPECT_THAT(Messages(), ElementsAre("Отчет успешно распечатан"));
    EXPECT_EQ(Controller().NextPageClass, HomePageClass());
}

} // namespace
} // namespace pellingo

// A tab's page is made when it is first needed, and acts as if it had been there from the start:
// its stored values are in effect before it is shown, kept by a run that never shows it, and shown
// when it is opened.
#include "PageControl.h"
#include "ShellFixture.h"
#include "TabbedPage.h"
#include "TestParams.h"

#include <cstdio>

#include <QComboBox>
#include <QPushButton>

using namespace quorbin;
using quorbin::testing::ShellTest;

namespace {

// Group 3 ("ФН чеки"): tab 0 registers an item, and with the agent's data it takes them from
// tab 6 ("Агент (ФФД 1.1)").
constexpr int kReceiptGroup = 2;
constexpr int kAgentTab = 6;
const QString kAgent = QStringLiteral("fmMain.Splitter.pnlSite.fmGroup03.PageControl.tsFNAgent.fmFNAgent.sbxControls.pnlControls.");

// The operator's click, on the tab bar under the tab.
void ClickTab(TPageControl* tabs, int index)
{
    const QPoint at = tabs->TabRect(index).center();
    QWidget* bar = tabs->childAt(at);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->mapFrom(tabs, at));
}

std::vector<std::u16string> SentTexts(const vontel::ScriptedRegister& reg, int tag)
{
    std::vector<std::u16string> texts;
    for (const auto& call : reg.CallsOf("FNSendTagOperation")) {
        const vontel::Value* number = call.Input("TagNumber");
        const vontel::Value* text = call.Input("TagValueStr");
        if (number && text && *number == vontel::Value(vontel::Integer{tag})) texts.push_back(std::get<vontel::Text>(*text));
    }
    return texts;
}

} // namespace

TEST_F(ShellTest, APageNotShownYetActsWithItsStoredValuesAndShowsThemWhenOpened)
{
    {
        auto key = Key();
        key.writeString(kAgent + "edtSupplierINN", "7707083893");
        key.writeInteger("PageIndex", kReceiptGroup);
        key.writeInteger("TabIndex", 0);
    }
    // A run that never shows the agent page keeps its stored values.
    Open();
    EXPECT_EQ(window->findChild<QWidget*>("fmFNAgent"), nullptr) << "made only when first needed";
    Close();
    EXPECT_EQ(Key().readString(kAgent + "edtSupplierINN"), "7707083893");

    UseScriptedRegister();
    Open();
    ASSERT_EQ(window->findChild<QWidget*>("fmFNAgent"), nullptr);
    auto* operation = Find<QPushButton>("btnFNOperationAgent");
    ASSERT_NE(operation, nullptr);
    ASSERT_TRUE(operation->isVisible());
    operation->click();
    EXPECT_EQ(SentTexts(*reg, 1226), std::vector<std::u16string>{u"7707083893"}) << "the stored supplier's INN went with the item";

    auto* group = qobject_cast<TfmTabbedPage*>(window->GroupPage(kReceiptGroup));
    ASSERT_NE(group, nullptr);
    TPageControl* tabs = group->PageControl();
    ClickTab(tabs, kAgentTab);
    TPage* agent = group->ActivePage();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->objectName(), "fmFNAgent");
    auto* inn = agent->findChild<QLineEdit*>("edtSupplierINN");
    ASSERT_NE(inn, nullptr);
    EXPECT_TRUE(inn->isVisible());
    EXPECT_EQ(inn->text(), "7707083893");
    // Made while the window shows, it fills its sheet as the first page does.
    EXPECT_EQ(agent->size(), tabs->Sheet(kAgentTab)->size());
    EXPECT_EQ(group->TabPage(0)->size(), agent->size());
}

// The slip pages fill the parameter store with their defaults at set-up and it is saved whole at
// exit: a run that shows none of them, or only one, still leaves a file the next run takes whole,
// with what was changed in it.
TEST_F(ShellTest, ARunThatShowsNoSlipPageStillSavesTheWholeSlipStore)
{
    std::remove(GetParamsFileName().c_str());
    Open();
    EXPECT_EQ(window->findChild<QWidget*>("fmSlipClose"), nullptr) << "made only when first needed";
    Close();
    EXPECT_TRUE(TestParams().ParamsLoaded()) << "none of the five lists is empty";
    FreeTestParams();

    std::remove(GetParamsFileName().c_str());
    Open();
    auto* slips = qobject_cast<TfmTabbedPage*>(window->GroupPage(7));
    ASSERT_NE(slips, nullptr);
    window->ListBox()->setCurrentRow(7);
    ClickTab(slips->PageControl(), 1);
    ASSERT_EQ(slips->ActivePage()->objectName(), "fmSlipOpen");
    ASSERT_FALSE(TestParams().SlipOpen().isEmpty());
    TestParams().SlipOpen().back() = QStringLiteral("7"); // as an edit on the page stores it
    EXPECT_EQ(window->findChild<QWidget*>("fmSlipClose"), nullptr);
    Close();
    FreeTestParams();
    EXPECT_TRUE(TestParams().ParamsLoaded());
    EXPECT_EQ(TestParams().SlipOpen().back(), "7");
    FreeTestParams();
    std::remove(GetParamsFileName().c_str());
}

// A page that shows the driver's settings as it shows (group 18, tab 1, "Связь") does so when it
// is made on its first opening too: its combo boxes are reset and loaded before, not after.
TEST_F(ShellTest, APageMadeOnItsFirstOpeningShowsTheDriversSettings)
{
    Open();
    Driver().setBaudRate(6);
    Driver().setComNumber(3);
    ASSERT_EQ(window->findChild<QWidget*>("fmConnection"), nullptr);
    window->ListBox()->setCurrentRow(17);
    auto* group = qobject_cast<TfmTabbedPage*>(window->GroupPage(17));
    ASSERT_NE(group, nullptr);
    ClickTab(group->PageControl(), 1);
    ASSERT_EQ(group->ActivePage()->objectName(), "fmConnection");
    EXPECT_EQ(Find<QComboBox>("cbBaudRate")->currentIndex(), 6);
    EXPECT_EQ(Find<QComboBox>("cbCOMNumber")->currentText(), "COM3");
}

// "Тестовый чек" and "Тестовые чеки" offscreen: the calls in order (0 sales still close, the busy
// sale repeated, the unlock after a failure), the generator page's enabling, its run and its
// refusal of an empty choice, and a run on the in-process virtual register.
#include "PageFixture.h"
#include "fmuTestMultiReceipt.h"
#include "fmuTestReceipt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace quorbin::testing {
namespace {

using Lines = std::vector<std::string>;

class LoadTestPagesTest : public PageTest {};

TEST_F(LoadTestPagesTest, TestReceiptWithoutSalesStillCloses)
{
    Open<TfmTestReceipt>();
    Find<QSpinBox>("seSaleCount")->setValue(0);
    reg->Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{8}}});
    RunTable({{"btnTestReceipt", {},
               {"call LockPort=0", "call GetECRStatus=0", "call SysAdminCancelCheck=0", "set Summ1=0",
                "set StringForPrinting=", "call CloseCheck=0", "call UnlockPort=0"},
               {}}});
}

TEST_F(LoadTestPagesTest, TestReceiptSalesAndLines)
{
    Open<TfmTestReceipt>();
    Find<QSpinBox>("seSaleCount")->setValue(1);
    Find<QSpinBox>("seLineCount")->setValue(2);
    reg->Codes("Sale", {80, 0});
    RunTable({{"btnTestReceipt", {},
               {"call LockPort=0", "call GetECRStatus=0", "call WaitForPrinting=0", "set Price=0.01",
                "set Quantity=0.001", "set Department=1", "set Tax1=0", "set Tax2=0", "set Tax3=0", "set Tax4=0",
                "set StringForPrinting=Продажа № 1", "call Sale=80", "call Sale=0", "set UseJournalRibbon=False",
                "set UseReceiptRibbon=True", "set StringForPrinting=Продажа № 1, строка 1", "call PrintString=0",
                "set StringForPrinting=Продажа № 1, строка 2", "call PrintString=0", "set Summ1=0",
                "set StringForPrinting=", "call CloseCheck=0", "call UnlockPort=0"},
               {}}});
}

// A register busy for good: the bound ends the receipt with a message, and the port is unlocked.
TEST_F(LoadTestPagesTest, TestReceiptBusyForGood)
{
    auto& p = Open<TfmTestReceipt>();
    p.SetRetryLimit(3);
    Find<QSpinBox>("seSaleCount")->setValue(0);
    reg->Codes("CloseCheck", {80});
    Click("btnTestReceipt");
    EXPECT_EQ(reg->CallsOf("CloseCheck").size(), 3u);
    EXPECT_EQ(reg->CallNames().back(), "UnlockPort");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("CloseCheck"))) << dialogs.messages[0].text.toStdString();
    dialogs.messages.clear();
}

TEST_F(LoadTestPagesTest, GeneratorEnabling)
{
    Open<TfmTestMultiReceipt>();
    auto enabled = [&](const char* name) { return Find<QWidget>(name)->isEnabled(); };
    EXPECT_FALSE(enabled("seDayCount"));
    EXPECT_FALSE(enabled("chbUnlimitedDayCount"));
    Find<QCheckBox>("chbCloseDay")->setChecked(true);
    EXPECT_TRUE(enabled("seDayCount"));
    EXPECT_TRUE(enabled("chbUnlimitedDayCount"));
    Find<QCheckBox>("chbUnlimitedDayCount")->setChecked(true);
    EXPECT_FALSE(enabled("seDayCount"));
    Find<QComboBox>("cbTaxApplyType")->setCurrentIndex(1);
    EXPECT_FALSE(enabled("cbTax"));
    Find<QComboBox>("cbTaxApplyType")->setCurrentIndex(2);
    EXPECT_TRUE(enabled("cbTax"));
    Find<QCheckBox>("chbRandomPrice")->setChecked(true);
    EXPECT_FALSE(enabled("edtPrice"));
    EXPECT_TRUE(Find<QLineEdit>("edtElapsed")->text().isEmpty());
}

// The page's run: parameters from the controls, the progress shown, the stop button back off.
TEST_F(LoadTestPagesTest, GeneratorRun)
{
    auto& p = Open<TfmTestMultiReceipt>();
    p.SetSeed(1);
    Find<QSpinBox>("seReceiptCount")->setValue(3);
    Find<QComboBox>("cbPaymentType")->setCurrentIndex(1);
    Find<QComboBox>("cbSNO")->setCurrentIndex(5);
    reg->Answer("CheckSubTotal", 0, {{"Summ1", vontel::Currency{50000}}});
    Click("btnStart");
    EXPECT_EQ(reg->CallsOf("FNCloseCheckEx").size(), 3u);
    const auto close = reg->CallsOf("FNCloseCheckEx").at(0);
    EXPECT_EQ(vontel::ToCurrency(*close.Input("Summ2")), 50000);
    EXPECT_EQ(vontel::ToInteger(*close.Input("TaxType")), 32);
    EXPECT_EQ(Find<QLineEdit>("edtDoneReceipts")->text(), QStringLiteral("3"));
    EXPECT_EQ(Find<QLineEdit>("edtDoneDays")->text(), QStringLiteral("1"));
    EXPECT_FALSE(Find<QLineEdit>("edtElapsed")->text().isEmpty());
    EXPECT_FALSE(Find<QWidget>("btnStop")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("btnStart")->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());

    // The exact payment type is read for each receipt: a choice changed during the run holds from
    // the next receipt on.
    reg->Reset();
    reg->Answer("CheckSubTotal", 0, {{"Summ1", vontel::Currency{50000}}});
    p.SetOnReceipt([&](const TReceiptTestState& state) {
        if (state.RecCount == 1) Find<QComboBox>("cbPaymentType")->setCurrentIndex(3);
    });
    Click("btnStart");
    const auto closes = reg->CallsOf("FNCloseCheckEx");
    ASSERT_EQ(closes.size(), 3u);
    EXPECT_EQ(vontel::ToCurrency(*closes[0].Input("Summ2")), 50000);
    EXPECT_EQ(vontel::ToCurrency(*closes[1].Input("Summ2")), 0);
    EXPECT_EQ(vontel::ToCurrency(*closes[1].Input("Summ4")), 50000);
    EXPECT_EQ(vontel::ToCurrency(*closes[2].Input("Summ4")), 50000);
}

// "Прервать" pressed while a run goes on without end, and a bad quantity before any call.
TEST_F(LoadTestPagesTest, GeneratorStopAndBadInput)
{
    auto& p = Open<TfmTestMultiReceipt>();
    Find<QCheckBox>("chbCloseDay")->setChecked(true);
    Find<QCheckBox>("chbUnlimitedDayCount")->setChecked(true);
    p.SetOnReceipt([&](const TReceiptTestState& state) {
        if (state.RecCount == 7) Click("btnStop");
    });
    Click("btnStart");
    EXPECT_EQ(reg->CallsOf("FNCloseCheckEx").size(), 7u);
    EXPECT_EQ(reg->CallNames().back(), "UnlockPort");
    EXPECT_TRUE(dialogs.messages.empty());

    reg->Reset();
    Find<QLineEdit>("edtQuantity")->setText(QStringLiteral("x"));
    Click("btnStart");
    EXPECT_TRUE(reg->Calls().empty());
    EXPECT_EQ(dialogs.messages.size(), 1u);
    dialogs.messages.clear();
}

// The generator's quantity and price in either decimal separator under either locale; a refusal
// names the field before any call.
TEST_F(LoadTestPagesTest, GeneratorQuantityAndPriceTakeEitherSeparator)
{
    Open<TfmTestMultiReceipt>();
    Find<QSpinBox>("seReceiptCount")->setValue(1);
    CheckNumberField({"edtQuantity", "1", "5", "btnStart", "FNOperation", "Quantity", 1.5, "Количество", "OpenCheck"});
    CheckNumberField({"edtPrice", "64", "99", "btnStart", "FNOperation", "Price", vontel::Currency{649900}, "Цена", "OpenCheck"});
}

TEST_F(LoadTestPagesTest, GeneratorRefusesAnEmptyChoice)
{
    Open<TfmTestMultiReceipt>();
    Find<QComboBox>("cbSNOApplyType")->setCurrentIndex(2);
    Click("btnStart");
    EXPECT_TRUE(reg->Calls().empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("СНО:"))) << dialogs.messages[0].text.toStdString();
    dialogs.messages.clear();
}

// The generator on the in-process virtual register: two shifts of receipts with their Z reports.
TEST_F(LoadTestPagesTest, GeneratorOnTheVirtualRegister)
{
    UseVirtualRegister();
    auto& p = Open<TfmTestMultiReceipt>();
    p.SetSeed(3);
    Find<QComboBox>("cbDepartment")->setCurrentIndex(2);
    Find<QSpinBox>("seReceiptCount")->setValue(4);
    Find<QSpinBox>("seOperationCount")->setValue(3);
    Find<QCheckBox>("chbRandomPrice")->setChecked(true);
    Find<QCheckBox>("chbCloseDay")->setChecked(true);
    Find<QSpinBox>("seDayCount")->setValue(2);
    Click("btnStart");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_EQ(Find<QLineEdit>("edtDoneReceipts")->text(), QStringLiteral("8"));
    EXPECT_EQ(Find<QLineEdit>("edtDoneDays")->text(), QStringLiteral("2"));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
}

} // namespace
} // namespace quorbin::testing

// The older receipt pages offscreen: per button the properties set in order and the method called,
// the relabelling by model parameter 31, the subtotal and change fields, the dialog's sums (its OK,
// its cancel, a damaged stored sum at start), "Беларусь" under two locales and its unlock after a
// failure, and a receipt through the in-process virtual register.
#include "EditTypingLimit.h"
#include "PageFixture.h"
#include "StartupDialogs.h"
#include "fmuCashDrawer.h"
#include "fmuExPayments2.h"
#include "fmuRBReg.h"
#include "fmuReceipt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <optional>

namespace quorbin::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr TDialogEntry kDialogs[] = {{"TfmExPayments2", "Доп. типы оплаты"}};

Lines Join(std::initializer_list<Lines> parts)
{
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Lines kTaxes = {"set Tax1=0", "set Tax2=2", "set Tax3=0", "set Tax4=0"};
const Lines kItem = Join({{"set Summ1=500", "set Price=100", "set Quantity=1.5", "set Department=3"}, kTaxes,
                          {"set UseWareCode=False", "set WareCode=0", "call Connect=0", "set StringForPrinting=Булка"}});
const Lines kSumms = {"set Summ1=500", "set Summ2=0", "set Summ3=0", "set Summ4=0"};
const Lines kClose = Join({kSumms, kTaxes, {"set DiscountOnCheck=0", "set StringForPrinting=Строка для печати"}});

class LegacyReceiptPagesTest : public PageTest {
protected:
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
    QString Text(const char* name) { return Find<QAbstractButton>(name)->text(); }

    TfmReceipt& OpenReceipt()
    {
        auto& p = Open<TfmReceipt>();
        Edit("edtQuantity")->setText(QStringLiteral("1.5"));
        Find<QSpinBox>("seDepartment")->setValue(3);
        Find<QComboBox>("cbTax2")->setCurrentIndex(2);
        Edit("edtSumm1")->setText(QStringLiteral("500"));
        return p;
    }
};

TEST_F(LegacyReceiptPagesTest, ReceiptButtons)
{
    TStartupDialogs startup(kDialogs);
    auto* dialog = StartupDialog<TfmExPayments2>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("edtSumm7"))->setText(QStringLiteral("7,5"));
    dialog->UpdateObject();
    OpenReceipt();
    reg->Answer("CheckSubTotal", 0, {{"Summ1", vontel::Currency{2500000}}});
    reg->Answer("CloseCheck", 0, {{"Change", vontel::Currency{1000000}}});
    reg->Answer("CloseCheckWithKPK", 0, {{"Change", vontel::Currency{0}}, {"KPKStr", vontel::FromUtf8("00000012 #123456")}});
    Lines exSumms;
    for (int k = 5; k <= 16; ++k) exSumms.push_back("set Summ" + std::to_string(k) + "=" + (k == 7 ? "7.5" : "0"));
    RunTable({
        {"btnSale", {}, Join({kItem, {"call Sale=0"}}), {}},
        {"btnSaleEx", {}, Join({kItem, {"call SaleEx=0"}}), {}},
        {"btnBuy", {}, Join({kItem, {"call Buy=0"}}), {}},
        {"btnReturnSale", {}, Join({kItem, {"call ReturnSale=0"}}), {}},
        {"btnReturnBuy", {}, Join({kItem, {"call ReturnBuy=0"}}), {}},
        {"btnStorno", {}, Join({kItem, {"call Storno=0"}}), {}},
        {"btnDiscount", {}, Join({kItem, {"call Discount=0"}}), {}},
        {"btnStornoDiscount", {}, Join({kItem, {"call StornoDiscount=0"}}), {}},
        {"btnCharge", {}, Join({kItem, {"call Charge=0"}}), {}},
        {"btnStornoCharge", {}, Join({kItem, {"call StornoCharge=0"}}), {}},
        {"btnOpenCheck", [&] { Find<QComboBox>("cbCheckType")->setCurrentIndex(3); },
         {"set CheckType=3", "call OpenCheck=0"}, {}},
        {"btnCheckSubTotal", {}, {"call CheckSubTotal=0"},
         [&] { EXPECT_EQ(Edit("edtCheckSubTotal")->text().toStdString(), Driver().AmountToStr(2500000)); }},
        {"btnCashIncome", {}, {"set Summ1=500", "call CashIncome=0"}, {}},
        {"btnCashOutcome", {}, {"set Summ1=500", "call CashOutcome=0"}, {}},
        {"btnCloseCheck", {}, Join({kClose, {"call CloseCheck=0"}}),
         [&] { EXPECT_EQ(Edit("edtChange")->text().toStdString(), Driver().AmountToStr(1000000)); }},
        {"btnCloseCheckWithKPK", {}, Join({kClose, {"call CloseCheckWithKPK=0"}}),
         [&] { EXPECT_EQ(Edit("edtKPKStr")->text(), QStringLiteral("00000012 #123456")); }},
        {"btnCloseCheckEx", {},
         Join({kSumms, exSumms, kTaxes, {"set DiscountOnCheck=0", "set StringForPrinting=Строка для печати", "call CloseCheckEx=0"}}),
         {}},
        {"btnCloseCheckBel", [&] { Edit("edtDiscountValue")->setText(QStringLiteral("1 000,5")); },
         Join({kSumms, {"set DiscountValue=1000.5", "set ChargeValue=0", "set DiscountOnCheck=0", "call CloseCheckBel=0"}}),
         {}},
        {"btnCancelCheck", {}, {"call CancelCheck=0", "set OperationBlockFirstString=0"}, {}},
        {"btnSysAdminCancelCheck", {}, {"call SysAdminCancelCheck=0", "set OperationBlockFirstString=0"}, {}},
        {"btnRepeatDocument", {}, {"call RepeatDocument=0"}, {}},
        {"btnExcisableOperation",
         [&] {
             Find<QComboBox>("cbOperationType")->setCurrentIndex(5);
             Find<QSpinBox>("seExciseCode")->setValue(12);
             Edit("edtBarcode")->setText(QStringLiteral("4600000000001"));
         },
         Join({{"set OperationType=17", "set ExciseCode=12", "set Department=3", "set Price=100"}, kTaxes,
               {"set StringForPrinting=Строка для печати", "set BarCode=4600000000001", "call ExcisableOperation=0"}}),
         {}},
        {"btnContinuePrint", {}, {"call ContinuePrint=0"}, {}},
        {"btnBeep", {}, {"call Beep=0"}, {}},
    });
}

// Input checks stop an operation before any property is set; the message names the field.
TEST_F(LegacyReceiptPagesTest, BadInputSetsNothing)
{
    OpenReceipt();
    Driver();
    journal->clear();
    Edit("edtQuantity")->setText(QString(1025, QLatin1Char('1')));
    Click("btnSale");
    Edit("edtQuantity")->setText(QStringLiteral("1"));
    Edit("edtSumm3")->setText(QStringLiteral("12x"));
    Click("btnCloseCheck");
    EXPECT_TRUE(Taken().empty());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\"Количество\""))) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("\"Summ3\""))) << dialogs.messages[1].text.toStdString();
    // The Belarusian close reads the sums before its discount and charge: the sum is named first.
    Edit("edtDiscountValue")->setText(QStringLiteral("y"));
    Click("btnCloseCheckBel");
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_TRUE(dialogs.messages[2].text.contains(QStringLiteral("\"Summ3\""))) << dialogs.messages[2].text.toStdString();
    Edit("edtSumm3")->setText(QStringLiteral("0"));
    Edit("edtChargeValue")->setText(QStringLiteral("z"));
    Click("btnCloseCheckBel");
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_TRUE(dialogs.messages[3].text.contains(QStringLiteral("\"DiscountValue\""))) << dialogs.messages[3].text.toStdString();
    EXPECT_EQ(reg->CallsOf("CloseCheckBel").size(), 0u);
}

// A failed subtotal or close empties its field; a failed call is never checked beyond that.
TEST_F(LegacyReceiptPagesTest, FailuresClearTheirFields)
{
    OpenReceipt();
    Edit("edtCheckSubTotal")->setText(QStringLiteral("9"));
    Edit("edtChange")->setText(QStringLiteral("9"));
    Edit("edtKPKStr")->setText(QStringLiteral("9"));
    reg->Codes("CheckSubTotal", {0x73});
    reg->Codes("CloseCheckWithKPK", {0x45});
    Click("btnCheckSubTotal");
    Click("btnCloseCheckWithKPK");
    EXPECT_TRUE(Edit("edtCheckSubTotal")->text().isEmpty());
    EXPECT_TRUE(Edit("edtChange")->text().isEmpty());
    EXPECT_TRUE(Edit("edtKPKStr")->text().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

// Model parameter 31 = 3 names the four storno buttons as corrections; another value gives the
// usual names back; a failed read and a model index of 0 leave them.
TEST_F(LegacyReceiptPagesTest, CorrectionCaptions)
{
    auto& p = OpenReceipt();
    const QStringList usual = {QStringLiteral("Сторно"), QStringLiteral("Сторно надбавки"), QStringLiteral("Сторно скидки"),
                               QStringLiteral("Аннулировать")};
    const QStringList corrections = {QStringLiteral("Коррекция"), QStringLiteral("Коррекция надбавки"),
                                     QStringLiteral("Коррекция скидки"), QStringLiteral("Отменить чек")};
    auto captions = [&] {
        return QStringList{Text("btnStorno"), Text("btnStornoCharge"), Text("btnStornoDiscount"), Text("btnCancelCheck")};
    };
    p.UpdatePage(); // no driver yet: nothing read
    EXPECT_EQ(created, 0);
    Driver().setModelIndex(0);
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", vontel::Integer{3}}});
    p.UpdatePage();
    EXPECT_TRUE(reg->CallsOf("ReadModelParamValue").empty());
    EXPECT_EQ(captions(), usual);

    Driver().setModelIndex(16);
    p.UpdatePage();
    EXPECT_EQ(captions(), corrections);
    ASSERT_EQ(reg->CallsOf("ReadModelParamValue").size(), 1u);
    EXPECT_EQ(vontel::ToInteger(*reg->CallsOf("ReadModelParamValue")[0].Input("ModelParamNumber")), 31);
    reg->Reset();
    reg->Codes("ReadModelParamValue", {0x37});
    p.UpdatePage();
    EXPECT_EQ(captions(), corrections);
    reg->Reset();
    reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", vontel::Integer{1}}});
    p.UpdatePage();
    EXPECT_EQ(captions(), usual);
}

// Only the types' codes travel; the number chosen enables its edit and goes nowhere.
TEST_F(LegacyReceiptPagesTest, ListsAndNumber)
{
    OpenReceipt();
    auto* types = Find<QComboBox>("cbOperationType");
    ASSERT_EQ(types->count(), 8);
    EXPECT_EQ(types->itemData(7).toInt(), 19);
    EXPECT_EQ(Find<QComboBox>("cbCheckType")->count(), 4);
    EXPECT_FALSE(Find<QSpinBox>("seNumber")->isEnabled());
    Find<QComboBox>("cbNumber")->setCurrentIndex(2);
    EXPECT_TRUE(Find<QSpinBox>("seNumber")->isEnabled());
    Find<QComboBox>("cbNumber")->setCurrentIndex(0);
    EXPECT_FALSE(Find<QSpinBox>("seNumber")->isEnabled());
}

// "OK" takes the edits; closing otherwise keeps the sums; the button opens the dialog.
TEST_F(LegacyReceiptPagesTest, DialogOkAndCancel)
{
    TStartupDialogs startup(kDialogs);
    auto* dialog = StartupDialog<TfmExPayments2>();
    ASSERT_NE(dialog, nullptr);
    Open<TfmReceipt>();
    auto* edit16 = dialog->findChild<QLineEdit*>(QStringLiteral("edtSumm16"));
    EXPECT_EQ(common::TypingLimit(edit16), 16);
    QTimer::singleShot(0, dialog, [&] {
        edit16->setText(QStringLiteral("16.16"));
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    Click("btnExPayments");
    EXPECT_EQ(dialog->Summ[11], 161600);
    QTimer::singleShot(0, dialog, [&] {
        edit16->setText(QStringLiteral("99"));
        dialog->close();
    });
    Click("btnExPayments");
    EXPECT_EQ(dialog->Summ[11], 161600);
    // A bad sum at "OK" is shown and leaves the sums.
    QTimer::singleShot(0, dialog, [&] {
        edit16->setText(QStringLiteral("x"));
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        EXPECT_EQ(dialogs.messages.size(), 1u);
        dialog->close();
    });
    Click("btnExPayments");
    EXPECT_EQ(dialog->Summ[11], 161600);
    dialogs.messages.clear();
}

// A damaged stored sum does not stop the start: it reads 0, and one message names the first one.
TEST_F(LegacyReceiptPagesTest, DamagedStoredSumAtStart)
{
    {
        TfmExPayments2 first;
        first.findChild<QLineEdit*>(QStringLiteral("edtSumm6"))->setText(QStringLiteral("6"));
        first.findChild<QLineEdit*>(QStringLiteral("edtSumm8"))->setText(QStringLiteral("abc"));
        first.findChild<QLineEdit*>(QStringLiteral("edtSumm9"))->setText(QStringLiteral("1..2"));
    }
    EXPECT_TRUE(dialogs.messages.empty());
    TfmExPayments2 again;
    EXPECT_EQ(again.Summ[1], 60000);
    EXPECT_EQ(again.Summ[3], 0);
    EXPECT_EQ(again.Summ[4], 0);
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("edtSumm8"))->text(), QStringLiteral("0"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\"Summ8\""))) << dialogs.messages[0].text.toStdString();
    dialogs.messages.clear();
}

TEST_F(LegacyReceiptPagesTest, CashDrawer)
{
    Open<TfmCashDrawer>();
    Find<QSpinBox>("seDrawer")->setValue(1);
    RunTable({{"btnOpenDrawer", {}, {"set DrawerNumber=1", "call OpenDrawer=0"}, {}}});
}

// Quantity, price, an amount and the discount on the check in either decimal separator under either
// locale; a refusal names the field and calls nothing.
TEST_F(LegacyReceiptPagesTest, AmountAndQuantityFieldsTakeEitherSeparator)
{
    TStartupDialogs startup(kDialogs);
    OpenReceipt();
    CheckNumberField({"edtQuantity", "1", "5", "btnSale", "Sale", "Quantity", 1.5, "Количество"});
    CheckNumberField({"edtPrice", "64", "99", "btnSale", "Sale", "Price", vontel::Currency{649900}, "Price"});
    CheckNumberField({"edtSumm1", "100", "25", "btnCloseCheck", "CloseCheck", "Summ1", vontel::Currency{1002500}, "Summ1"});
    CheckNumberField({"edtDiscountOnCheck", "2", "5", "btnCloseCheck", "CloseCheck", "DiscountOnCheck", 2.5,
                      "Скидка на чек"});
}

// "Беларусь" reads its amounts in the user's locale; the annulments unlock the port afterwards,
// also when they failed.
TEST_F(LegacyReceiptPagesTest, BelarusUnderTwoLocales)
{
    Open<TfmRBReg>();
    const Lines zeros3 = {"set Summ2=0", "set Summ3=0", "set Summ4=0"};
    std::optional<ScopedLocale> locale;
    locale.emplace(QLocale(QLocale::Russian, QLocale::Russia));
    Edit("edtSumm1")->setText(QStringLiteral(" 12,5 "));
    Edit("edtDocumentNumber")->setText(QStringLiteral("7"));
    Edit("edtDiscount2")->setText(QStringLiteral("-0,25"));
    Edit("edtDiscountOnCheck")->setText(QStringLiteral("2,5"));
    reg->Codes("Annulment", {0x33});
    reg->Answer("CloseCheckBel", 0, {{"Change", vontel::Currency{30000}}});
    RunTable({
        {"btnAnnulment", {}, {"set Summ1=12.5", "set DocumentNumber=7", "call Annulment=51", "call UnlockPort=0"}, {}},
        {"btnAnnulmentRB", {}, Join({{"set Summ1=12.5"}, zeros3, {"set DocumentNumber=7", "call AnnulmentRB=0", "call UnlockPort=0"}}),
         {}},
        {"btnCloseCheckBel", {},
         Join({{"set Summ1=12.5"}, zeros3,
               {"set DiscountValue=0", "set ChargeValue=0", "set DiscountOnCheck=2.5", "set Discount1=0", "set Discount2=-0.25",
                "set Discount3=0", "set Discount4=0", "set UseTaxDiscountBel=False", "call CloseCheckBel=0"}}),
         [&] { EXPECT_EQ(Edit("edtChange")->text().toStdString(), Driver().AmountToStr(30000)); }},
    });

    // Under C the point is the separator and the comma is taken too; what is no number is refused
    // with the field's name, and nothing is sent, not even the unlock, when the operation did not
    // start the driver.
    locale.reset();
    locale.emplace(ProcessCLocale());
    reg->Reset();
    Edit("edtDiscount2")->setText(QStringLiteral("0"));
    Edit("edtDiscountOnCheck")->setText(QStringLiteral("0"));
    for (const char* typed : {"12.5", "12,5"}) {
        Edit("edtSumm1")->setText(QString::fromUtf8(typed));
        RunTable({{"btnAnnulment", {}, {"set Summ1=12.5", "set DocumentNumber=7", "call Annulment=0", "call UnlockPort=0"}, {}}});
    }
    Edit("edtSumm1")->setText(QStringLiteral("12,5"));
    Edit("edtDiscountValue")->setText(QStringLiteral("1,2.5"));
    journal->clear();
    Click("btnCloseCheckBel");
    EXPECT_EQ(Taken(), Lines({"set Summ1=12.5", "set Summ2=0", "set Summ3=0", "set Summ4=0"}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Некорректное значение в поле\r\n\"DiscountValue\""));
    dialogs.messages.clear();
}

// A receipt on the in-process virtual register: mode 8 while it is open, the subtotal, the change
// and the KPK line.
TEST_F(LegacyReceiptPagesTest, ReceiptOnTheVirtualRegister)
{
    UseVirtualRegister();
    OpenReceipt();
    Edit("edtQuantity")->setText(QStringLiteral("2"));
    Edit("edtPrice")->setText(QStringLiteral("100"));
    Click("btnSale");
    Click("btnSale");
    TDriver& drv = Driver();
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.ECRMode(), 8);
    Click("btnCheckSubTotal");
    EXPECT_EQ(drv.Summ1(), 400 * vontel::kCurrencyScale);
    Click("btnCloseCheckWithKPK");
    EXPECT_EQ(drv.ResultCode(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
    EXPECT_EQ(drv.Change(), 100 * vontel::kCurrencyScale);
    EXPECT_FALSE(Edit("edtKPKStr")->text().isEmpty());
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_NE(drv.ECRMode(), 8);
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace quorbin::testing

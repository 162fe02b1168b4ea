// "Операции ФН", "Чек коррекции" and the extra-payments dialog offscreen against a scripted
// register: per button the properties set in order and the method called, the two check-type
// codings, the extended close with the dialog's sums, the agent page's item sends after an item,
// the correction receipts, and the dialog's OK, Escape and a bad stored amount.
#include "PageFixture.h"
#include "StartupDialogs.h"
#include "fmuExpayments.h"
#include "fmuFNAgent.h"
#include "fmuFNOperation.h"
#include "fmuFNOperation2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

namespace quorbin::testing {
namespace {

using Lines = std::vector<std::string>;

// Builds a QString from UTF-8 bytes so the Cyrillic literals in this file compare as text, not as
// Latin-1.
QString U(const char* text) { return QString::fromUtf8(text); }

// The extra-payments dialog is registered as a startup dialog under this caption, so
// StartupDialog<TfmExPayments>() finds it in the tests that create a TStartupDialogs from this
// table.
constexpr TDialogEntry kDialogs[] = {{"TfmExPayments", "Доп. типы оплаты"}};

void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

// The item of the page's defaults, with its check type.
Lines Item(int checkType)
{
    // The check type is the only value that varies; every other line is what the page sends from
    // its untouched controls, ending in the FNOperation call that answers 0.
    return {"set TaxValueEnabled=False", "set Summ1Enabled=False", "set CheckType=" + std::to_string(checkType),
            "set TaxValue=0", "set Tax1=1", "set Summ1=0", "set PaymentTypeSign=1", "set PaymentItemSign=1",
            "set Department=0", "set Price=100", "set Quantity=1", "set StringForPrinting=Товар", "set MeasureUnit=0",
            "set DivisionalQuantity=False", "set Numerator=1", "set Denominator=1", "call FNOperation=0"};
}

class ReceiptPagesTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Forces the C locale so the expected texts such as "2.5" and "3.33" do not depend on the
        // machine's decimal separator.
        QLocale::setDefault(QLocale::c());
    }
    void SetEdit(const char* name, const char* text) { Find<QLineEdit>(name)->setText(U(text)); }
    void SetIndex(const char* name, int index) { Find<QComboBox>(name)->setCurrentIndex(index); }
    QString Memo(const char* name) { return Find<QPlainTextEdit>(name)->toPlainText(); }
};

TEST_F(ReceiptPagesTest, CheckTypeCodings)
{
    Open<TfmFNOperation>();
    // Each case pairs a combo text with two codings: open is what OpenCheck and
    // FNOpenCheckCorrection get and item is what FNOperation gets, so "Расход" at index 2 opens
    // with 1 but registers its item with 3.
    struct Case {
        const char* type;
        int open;
        int item;
    } cases[] = {{"Приход", 0, 1}, {"Возврат прихода", 2, 2}, {"Расход", 1, 3}, {"Возврат расхода", 3, 4}};
    for (int index = 0; index < 4; ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.type);
        // The selection runs as each row's setup, so all three buttons see the same index before
        // their click.
        auto select = [this, index] { SetIndex("cbCheckType", index); };
        // Also pins the combo order, since the case table is indexed by position.
        EXPECT_EQ(Find<QComboBox>("cbCheckType")->itemText(index), U(c.type));
        RunTable({
            {"btnOpenCheck", select, {"set CheckType=" + std::to_string(c.open), "call OpenCheck=0"}, {}},
            {"btnFNOpenCheckCorrection", select, {"set CheckType=" + std::to_string(c.open), "call FNOpenCheckCorrection=0"}, {}},
            {"btnFNOperation", select, Item(c.item), {}},
        });
    }
}

TEST_F(ReceiptPagesTest, ItemWithEveryAttribute)
{
    Open<TfmFNOperation>();
    Find<QCheckBox>("chbTaxValue")->setChecked(true);
    Find<QCheckBox>("chkSumm1EnabledPosition")->setChecked(true);
    SetEdit("edtTaxValue", "3,33");
    SetEdit("edtSumm1Position", "19.99");
    SetIndex("cbTax1", 5);
    SetIndex("cbPaymentTypeSign", 6);
    // Index 26 maps to code 30, while the lower lists map index i to i+1 (cbTax1 index 5 gives
    // Tax1=6, cbPaymentTypeSign index 6 gives 7).
    SetIndex("cbPaymentItemSign", 26); // the codes skip 27 to 29
    SetIndex("cbDepartment", 16);
    SetEdit("edtPrice", "10");
    SetEdit("edtQuantity", "2.5");
    SetEdit("edtName", "Сыр");
    SetIndex("cbMeasureUnit", 2);
    Find<QCheckBox>("chkDivisionalQuantity")->setChecked(true);
    SetEdit("edtNumerator", "1");
    SetEdit("edtDenominator", "3");
    EXPECT_FALSE(Find<QLineEdit>("edtQuantity")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("edtNumerator")->isEnabled());
    // "3,33" arrives as 3.33, so the comma is taken as a decimal separator; the measure-unit index
    // 2 becomes code 11.
    RunTable({{"btnFNOperation", {},
               {"set TaxValueEnabled=True", "set Summ1Enabled=True", "set CheckType=1", "set TaxValue=3.33", "set Tax1=6",
                "set Summ1=19.99", "set PaymentTypeSign=7", "set PaymentItemSign=30", "set Department=16", "set Price=10",
                "set Quantity=2.5", "set StringForPrinting=Сыр", "set MeasureUnit=11", "set DivisionalQuantity=True",
                "set Numerator=1", "set Denominator=3", "call FNOperation=0"},
               {}}});
    Find<QCheckBox>("chkDivisionalQuantity")->setChecked(false);
    EXPECT_TRUE(Find<QLineEdit>("edtQuantity")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("edtDenominator")->isEnabled());

    // A bad amount names its field; the properties before it stay set and nothing is called.
    SetEdit("edtPrice", "1O");
    // Driver() is called before the journal is cleared, so Taken() should hold only what the
    // following click sends.
    Driver();
    journal->clear();
    Click("btnFNOperation");
    const Lines taken = Taken();
    ASSERT_FALSE(taken.empty());
    // The properties are set in the order of Item(), so Department is the last one before Price;
    // the "1O" in Price ends the sequence there with no call.
    EXPECT_EQ(taken.back(), "set Department=16");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Некорректное значение в поле\r\n\"Price\""));
}

// The item's quantity and price, and a payment of the close, in either decimal separator under
// either locale; a refusal names the field.
TEST_F(ReceiptPagesTest, AmountAndQuantityFieldsTakeEitherSeparator)
{
    TStartupDialogs startup(kDialogs);
    Open<TfmFNOperation>();
    // Each field is tried with an integer and a fraction part joined by either separator; the last
    // value is the field name expected in the refusal, "Количество" for the quantity but the
    // property name for the two amounts.
    CheckNumberField({"edtQuantity", "1", "5", "btnFNOperation", "FNOperation", "Quantity", 1.5, "Количество"});
    // Currency holds ten-thousandths: 100.25 is 1002500 and 64.99 is 649900.
    CheckNumberField({"edtPrice", "100", "25", "btnFNOperation", "FNOperation", "Price", vontel::Currency{1002500}, "Price"});
    CheckNumberField({"edtSumm1", "64", "99", "btnFNCloseCheckEx", "FNCloseCheckEx", "Summ1", vontel::Currency{649900}, "Summ1"});
}

TEST_F(ReceiptPagesTest, ExtendedCloseWithTheDialogsSums)
{
    TStartupDialogs startup(kDialogs);
    auto* payments = StartupDialog<TfmExPayments>();
    ASSERT_NE(payments, nullptr);
    // Summ[0] holds payment 3, so k from 0 to 10 fills Summ3 to Summ13 with the values 3 to 13;
    // the page's own edits supply Summ1, Summ2 and Summ14 to Summ16.
    for (int k = 0; k < 11; ++k) payments->Summ[static_cast<std::size_t>(k)] = (k + 3) * vontel::kCurrencyScale;
    Open<TfmFNOperation>();
    SetEdit("edtSumm1", "100");
    SetEdit("edtSumm2", "2.5");
    SetEdit("edtSumm14", "14");
    SetEdit("edtSumm15", "15");
    SetEdit("edtSumm16", "16");
    for (int k = 1; k <= 6; ++k) Find<QLineEdit>(QStringLiteral("edtTaxValue%1").arg(k).toUtf8().constData())->setText(QString::number(k) + QStringLiteral(".1"));
    SetEdit("edtRoundingSumm", "45");
    // Tax-system index 5 is sent as the bit value 1 << 5 = 32.
    SetIndex("cbTaxSystem", 5);
    SetEdit("edtStringForPrint", "Спасибо");
    // DocumentNumber -2 is expected in the memo as 4294967294, its unsigned 32-bit reading; the
    // change 125000 is 12.5.
    reg->Answer("FNCloseCheckEx", 0, {{"Change", vontel::Currency{125000}}, {"DocumentNumber", -2}, {"FiscalSign", 1234}});
    Lines expected = {"set Summ1=100", "set Summ2=2.5"};
    for (int k = 3; k <= 13; ++k) expected.push_back("set Summ" + std::to_string(k) + "=" + std::to_string(k));
    Append(expected, {"set Summ14=14", "set Summ15=15", "set Summ16=16"});
    for (int k = 1; k <= 6; ++k) expected.push_back("set TaxValue" + std::to_string(k) + "=" + std::to_string(k) + ".1");
    Append(expected, {"set RoundingSumm=45", "set TaxType=32", "set StringForPrinting=Спасибо", "call FNCloseCheckEx=0"});
    RunTable({{"btnFNCloseCheckEx", {}, expected, [&] {
                   // The change is formatted by the driver's own AmountToStr, so the expected text
                   // follows whatever separator that uses.
                   const QString change = QString::fromStdString(Driver().AmountToStr(125000));
                   EXPECT_EQ(Memo("memResult"), U("Сдача: ") + change + U("\n№ ФД : 4294967294\nФП   : 1234"));
               }}});

    // A failed close shows nothing and leaves the page usable.
    reg->Reset();
    // Code 69 fails the close; the page shows no message box and leaves the memo empty.
    reg->Answer("FNCloseCheckEx", 69);
    Click("btnFNCloseCheckEx");
    EXPECT_TRUE(Memo("memResult").isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(Find<QAbstractButton>("btnFNCloseCheckEx")->isEnabled());

    // A rounding that is no integer fails with the conversion message before the call.
    SetEdit("edtRoundingSumm", "4.5");
    Driver();
    journal->clear();
    Click("btnFNCloseCheckEx");
    // Every tax value is still set, and the rounding sum, which comes next, is where the integer
    // conversion stops the sequence.
    EXPECT_EQ(Taken().back(), "set TaxValue6=6.1");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("\"4.5\" не является целым числом"));
}

TEST_F(ReceiptPagesTest, OtherButtons)
{
    Open<TfmFNOperation>();
    // With the ten-thousandths scale, 12345000 shows as 1234.5, 10001 as 1.0001 and -5000 as -0.5.
    reg->Answer("FNGetNonClearableSumm", 0,
                {{"Summ1", vontel::Currency{12345000}}, {"Summ2", vontel::Currency{0}}, {"Summ3", vontel::Currency{10001}},
                 {"Summ4", vontel::Currency{-5000}}});
    RunTable({
        {"btnFNGetNonClearableSumm", {}, {"call FNGetNonClearableSumm=0"},
         [&] { EXPECT_EQ(Memo("memResult"), U("Сумма 1: 1234.5\nСумма 2: 0\nСумма 3: 1.0001\nСумма 4: -0.5")); }},
        {"btnSysAdminCancelCheck", {}, {"call SysAdminCancelCheck=0", "set OperationBlockFirstString=0"},
         [&] { EXPECT_TRUE(Memo("memResult").isEmpty()); }},
    });
}

// "+ данные агента": the item, then the agent page's four item sends, whatever its mode says.
TEST_F(ReceiptPagesTest, ItemWithTheAgentData)
{
    TPages pages;
    auto agent = std::make_unique<TfmFNAgent>();
    // Both pages get the same owner, which is how the operation page reaches the agent page.
    agent->SetOwner(&pages);
    auto& operation = Open<TfmFNOperation>();
    operation.SetOwner(&pages);
    agent->findChild<QRadioButton*>(QStringLiteral("rbDocument"))->setChecked(true);
    // Agent sign box 6 is sent as the tag 1222 integer 64, that is 1 << 6.
    agent->findChild<QCheckBox*>(QStringLiteral("chkAgentSign6"))->setChecked(true);
    // A comma-separated tag 1073 becomes one FNAddTag per number inside the 1223 STLV.
    agent->findChild<QLineEdit*>(QStringLiteral("edtTag1073"))->setText(QStringLiteral("+7900,+7901"));
    agent->findChild<QLineEdit*>(QStringLiteral("edtSupplierINN"))->setText(QStringLiteral("7700"));
    agent->findChild<QLineEdit*>(QStringLiteral("edtTag1171"))->setText(QStringLiteral("+7902"));
    agent->findChild<QLineEdit*>(QStringLiteral("edtTag1225"))->setText(QStringLiteral("sup"));
    // With these boxes cleared, only the tags 1222, 1223, 1226 and 1224 follow the item.
    for (const char* box : {"chkTag1075", "chkTag1044", "chkTag1074", "chkTag1026", "chkTag1005", "chkTag1016"})
        agent->findChild<QCheckBox*>(QLatin1String(box))->setChecked(false);
    // Builds the four lines of a string tag (TagType 7) sent with the given method.
    auto str = [](int tag, const char* value, const char* method) {
        return Lines{"set TagNumber=" + std::to_string(tag), "set TagType=7", std::string("set TagValueStr=") + value,
                     std::string("call ") + method + "=0"};
    };
    Lines expected = Item(1);
    Append(expected, {"set TagNumber=1222", "set TagType=0", "set TagValueInt=64", "call FNSendTagOperation=0"});
    Append(expected, {"set TagNumber=1223", "call FNBeginSTLVTag=0"});
    Append(expected, str(1073, "+7900", "FNAddTag"));
    Append(expected, str(1073, "+7901", "FNAddTag"));
    Append(expected, {"set TagNumber=1223", "call FNSendSTLVTagOperation=0"});
    Append(expected, str(1226, "7700", "FNSendTagOperation"));
    Append(expected, {"set TagNumber=1224", "call FNBeginSTLVTag=0"});
    Append(expected, str(1171, "+7902", "FNAddTag"));
    Append(expected, str(1225, "sup", "FNAddTag"));
    Append(expected, {"set TagNumber=1224", "call FNSendSTLVTagOperation=0"});
    RunTable({{"btnFNOperationAgent", {}, expected, {}}});

    // A failed item sends nothing more.
    reg->Answer("FNOperation", 115);
    Driver();
    journal->clear();
    Click("btnFNOperationAgent");
    // Error 115 on the item is the last line, so none of the agent tags is sent.
    EXPECT_EQ(Taken().back(), "call FNOperation=115");

    // Without the agent page the item is registered, then the operation fails.
    reg->Reset();
    // Detached from the owner, the page still registers the item and then reports that it cannot
    // find the agent page.
    agent->SetOwner(nullptr);
    Click("btnFNOperationAgent");
    EXPECT_EQ(Taken().back(), "call FNOperation=0");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Cannot find Agent page"));
    // Detached before the local pages object leaves scope at the end of the test.
    operation.SetOwner(nullptr);
}

TEST_F(ReceiptPagesTest, DialogTakesItsEditsOnlyWithOK)
{
    TStartupDialogs startup(kDialogs);
    auto* payments = StartupDialog<TfmExPayments>();
    ASSERT_NE(payments, nullptr);
    // A fresh dialog starts with all eleven sums at zero.
    EXPECT_EQ(payments->Summ, (std::array<vontel::Currency, 11>{}));
    Open<TfmFNOperation>();
    auto edit = [payments](int k) { return payments->findChild<QLineEdit*>(QStringLiteral("edtSumm%1").arg(k)); };
    // Clicks the extended close and returns the line that sets Summ3, which comes from the
    // dialog's first sum, or an empty string when there is none.
    auto summ3 = [&] {
        Driver();
        journal->clear();
        Click("btnFNCloseCheckEx");
        for (const std::string& line : Taken())
            if (line.starts_with("set Summ3=")) return line;
        return std::string();
    };
    // The zero timer fires inside the modal loop that the following click opens, so the edits and
    // the OK happen while the dialog is showing.
    QTimer::singleShot(0, payments, [&] {
        edit(3)->setText(QStringLiteral("7,5"));
        QTest::mouseClick(payments->findChild<QAbstractButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    Click("btnExPayments");
    EXPECT_EQ(payments->ModalResult(), common::mrOk);
    // "7,5" is taken with a comma and sent as 7.5.
    EXPECT_EQ(summ3(), "set Summ3=7.5");
    // Escape leaves the sums of the last reading.
    QTimer::singleShot(0, payments, [&] {
        edit(3)->setText(QStringLiteral("9"));
        QTest::keyClick(payments, Qt::Key_Escape);
    });
    Click("btnExPayments");
    EXPECT_EQ(payments->ModalResult(), common::mrCancel);
    EXPECT_FALSE(payments->isVisible());
    // The 9 typed before Escape is dropped, so the close still sends 7.5.
    EXPECT_EQ(summ3(), "set Summ3=7.5");
    // A bad edit keeps the dialog open and the sums as they were.
    QTimer::singleShot(0, payments, [&] {
        edit(4)->setText(QStringLiteral("x"));
        // An unreadable Summ4 keeps the dialog visible after OK and raises the one message checked
        // below; the dialog is then closed without OK.
        QTest::mouseClick(payments->findChild<QAbstractButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        EXPECT_TRUE(payments->isVisible());
        edit(4)->setText(QStringLiteral("0"));
        payments->close();
    });
    Click("btnExPayments");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Некорректное значение в поле\r\n\"Summ4\""));
    EXPECT_EQ(summ3(), "set Summ3=7.5");
}

TEST_F(ReceiptPagesTest, BadStoredAmountsAtStart)
{
    {
        TfmExPayments dialog;
        dialog.findChild<QLineEdit*>(QStringLiteral("edtSumm5"))->setText(QStringLiteral("abc"));
        dialog.findChild<QLineEdit*>(QStringLiteral("edtSumm6"))->setText(QStringLiteral("2"));
        dialog.findChild<QLineEdit*>(QStringLiteral("edtSumm9"))->setText(QStringLiteral("1e"));
    } // saved as it goes
    TfmExPayments dialog;
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Некорректное значение в поле\r\n\"Summ5\""));
    // Summ[2] is payment 5: the bad "abc" reads as 0 and is the only message; Summ[3] is payment 6
    // (2) and Summ[6] is payment 9, whose "1e" also ends at 0 without a second message.
    EXPECT_EQ(dialog.Summ[2], 0);
    EXPECT_EQ(dialog.Summ[3], 2 * vontel::kCurrencyScale);
    EXPECT_EQ(dialog.Summ[6], 0);
    // The bad stored text is replaced by "0" in the edit.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtSumm5"))->text(), QStringLiteral("0"));
}

TEST_F(ReceiptPagesTest, CorrectionReceipts)
{
    Open<TfmFNOperation2>();
    for (int k = 1; k <= 12; ++k) Find<QLineEdit>(QStringLiteral("edtSumm%1").arg(k).toUtf8().constData())->setText(QString::number(k));
    SetEdit("edtCorrectionReason", "Причина");
    SetEdit("edtDocNumber", "12");
    Find<QDateEdit>("dtpDate")->setDate(QDate(2018, 4, 4));
    // FiscalSign -1 is expected in the report as 4294967295.
    reg->Answer("FNBuildCorrectionReceipt2", 0, {{"ReceiptNumber", 3}, {"DocumentNumber", 41}, {"FiscalSign", -1}});
    // Twelve sums equal to their numbers, the correction type, the calculation sign and the tax
    // type, then the build call.
    auto build2 = [](int sign, int taxType) {
        Lines lines;
        for (int k = 1; k <= 12; ++k) lines.push_back("set Summ" + std::to_string(k) + "=" + std::to_string(k));
        Append(lines, {"set CorrectionType=1", "set CalculationSign=" + std::to_string(sign),
                       "set TaxType=" + std::to_string(taxType), "call FNBuildCorrectionReceipt2=0"});
        return lines;
    };
    const QString report = U(" Номер чека              : 3\n Номер ФД                : 41\n Фискальный признак      : 4294967295");
    std::vector<Row> rows;
    const int taxTypes[] = {1, 2, 4, 8, 16, 32};
    for (int index = 0; index < 6; ++index) {
        rows.push_back({"btnFNBuildCorrectionReceipt2",
                        [this, index] {
                            SetIndex("cbCorrectionType", 1);
                            // Calculation-sign index 0 is sent as 1 and index 1 as 3; tax-system
                            // index i is sent as 1 << i, so index 5 gives 32.
                            SetIndex("cbCalculationSign", index % 2);
                            SetIndex("cbTaxSystem", index);
                        },
                        build2(index % 2 == 0 ? 1 : 3, taxTypes[index]), [&] { EXPECT_EQ(Memo("Memo"), report); }});
    }
    // The basis receipt begins, sends the reason as tag 1177, the document number as 1179 and the
    // date as the date-time tag 1178, then builds.
    Lines basis = {"call FNBeginCorrectionReceipt=0", "set TagNumber=1177", "set TagType=7", "set TagValueStr=Причина",
                   "call FNSendTag=0", "set TagNumber=1179", "set TagType=7", "set TagValueStr=12", "call FNSendTag=0",
                   "set TagNumber=1178", "set TagType=6", "set TagValueDateTime=04.04.2018", "call FNSendTag=0"};
    // The basis row has no setup, so it runs with the sixth row's selections still in place: sign
    // index 1 gives 3, and tax index 5 gives 32.
    Append(basis, build2(3, 32));
    rows.push_back({"btnFNBuildCorrectionReceiptBasis", {}, basis, {}});
    rows.push_back({"btnFNBeginCorrectionReceipt", {}, {"call FNBeginCorrectionReceipt=0"}, {}});
    rows.push_back({"btnFNBuildCorrectionReceipt", {}, {"set Summ1=1", "set CheckType=3", "call FNBuildCorrectionReceipt=0"}, {}});
    RunTable(rows);

    // A failed begin builds nothing and shows nothing.
    reg->Answer("FNBeginCorrectionReceipt", 2);
    // Error 2 on the begin leaves only the begin call, with no tags and no build.
    RunTable({{"btnFNBuildCorrectionReceiptBasis", {}, {"call FNBeginCorrectionReceipt=2"},
               [&] { EXPECT_TRUE(Memo("Memo").isEmpty()); }}});
}

} // namespace
} // namespace quorbin::testing

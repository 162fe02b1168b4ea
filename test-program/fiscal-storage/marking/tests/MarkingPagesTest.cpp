// "КТ" and "КТ 2" offscreen: per button the properties set in order, the methods and what the memo
// shows; the check sequence with its TLV pieces; a paste through the clipboard; and against the
// virtual register, a code checked and accepted.
#include "PageFixture.h"
#include "fmuFNKTN.h"
#include "fmuFNKTN2.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Turns UTF-8 literals into QString, the form the widgets hold.
QString Q(const char* text) { return QString::fromUtf8(text); }

// A page fixture whose set-up also fixes the default locale to C. Its helpers read the result memo
// and fill the code memo and the line edits by object name.
class MarkingPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The default locale is process-wide, so each test starts from C, which the expected date
        // and number texts assume.
        QLocale::setDefault(QLocale::c());
    }
    QString Result() { return Find<QPlainTextEdit>("memResult")->toPlainText(); }
    void SetCode(const char* text) { Find<QPlainTextEdit>("memBarcode")->setPlainText(Q(text)); }
    void SetEdit(const char* name, const char* text) { Find<QLineEdit>(name)->setText(Q(text)); }
};

TEST_F(MarkingPageTest, ItemCodeDataByType)
{
    // Each row names a button, the inputs set before its click, the driver sets and calls expected
    // in order, and then checks.
    Open<TfmFNKTN>();
    auto* types = Find<QComboBox>("cbMarkingType");
    EXPECT_FALSE(Find<QLineEdit>("edtGTIN")->isEnabled());
    // At open, entry 0's hint is shown and GTIN is disabled, before any index change.
    EXPECT_EQ(Find<QLabel>("lblDataInfo")->text(), Q("Массив информации шк товара. Длина до 30 байт"));
    RunTable({
        {"btnFNSendItemCodeData",
         [&] {
             // Entry 4 is the GS1 type 17485, which enables GTIN. The hex code "30\r\n 31" goes
             // out as SerialNumber 01 together with the GTIN, and no BarCode is set.
             types->setCurrentIndex(4);
             Find<QRadioButton>("rbHEX")->setChecked(true);
             SetCode("30\r\n 31");
             SetEdit("edtGTIN", "04600439931256");
         },
         {"set MarkingType=17485", "set SerialNumber=01", "set GTIN=04600439931256", "call FNSendItemCodeData=0"},
         [&] { EXPECT_TRUE(Find<QLineEdit>("edtGTIN")->isEnabled()); }},
        {"btnFNSendItemCodeData",
         [&] {
             // Entry 1 is 17672: in ASCII mode the memo's LF is dropped and the code goes out as
             // BarCode, with no GTIN.
             types->setCurrentIndex(1);
             Find<QRadioButton>("rbASCII")->setChecked(true);
             SetCode("4600\n0000");
         },
         {"set MarkingType=17672", "set BarCode=46000000", "call FNSendItemCodeData=0"},
         [&] {
             EXPECT_FALSE(Find<QLineEdit>("edtGTIN")->isEnabled());
             EXPECT_EQ(Find<QLabel>("lblDataInfo")->text(), Q("Код товара в кодировке EAN-8 в формате ASCII. 8 цифр"));
         }},
        {"btnFNSendItemCodeData", [&] { Find<QRadioButton>("rbHEX")->setChecked(true); },
         {"set MarkingType=17672", "set BarcodeHex=46000000", "call FNSendItemCodeData=0"}, {}},
    });
}

TEST_F(MarkingPageTest, CheckSequenceByStatus)
{
    Open<TfmFNKTN2>();
    reg->Answer("GetTagAsTLV", 0, {{"TLVDataHex", FromUtf8("3C 08 01 00 0B ")}});
    reg->Answer("GetTagAsTLV", 0, {{"TLVDataHex", FromUtf8("FF 03 02 00 02 19 ")}});
    reg->Answer("GetTagAsTLV", 0, {{"TLVDataHex", FromUtf8("3C 08 01 00 0B ")}});
    reg->Answer("GetTagAsTLV", 0, {{"TLVDataHex", FromUtf8("FF 03 02 00 00 01 ")}});
    reg->Answer("GetTagAsTLV", 0, {{"TLVDataHex", FromUtf8("0B 05 0C 00 ...")}});
    // This answer reports no local check, so every click leaves the memo empty. The five
    // GetTagAsTLV answers are taken in order: none by the first click, two by the second and three
    // by the third.
    reg->Answer("FNCheckItemBarcode", 0, {{"CheckItemLocalResult", -1}, {"KMServerErrorCode", 0}});
    auto* status = Find<QComboBox>("cbItemStatus");
    auto* units = Find<QComboBox>("cbMeasureUnit");
    // The marker "<0x1d>" in the code becomes this byte, and the CR LF is removed before BarCode
    // is set.
    const std::string gs = "\x1D";
    RunTable({
        {"btnFNCheckItemBarcode", [&] { SetCode("0104600439931256\r\n21ABC<0x1d>91EE06"); },
         {"set ItemStatus=1", "set TLVDataHex=", "set CheckItemMode=0", "set BarCode=010460043993125621ABC" + gs + "91EE06",
          "call FNCheckItemBarcode=0"},
         [&] { EXPECT_EQ(Result(), QString()); }}, // no local check: nothing to show
        {"btnFNCheckItemBarcode",
         [&] {
             // Status 2 carries a quantity: unit index 2 sends tag 2108 with code 11 and quantity
             // tag 1023 as 2.5. The two TLV answers are joined into TLVDataHex before the code is
             // sent.
             status->setCurrentIndex(1);
             units->setCurrentIndex(2);
             SetEdit("edtQuantity", "2.5");
         },
         {"set ItemStatus=2", "set TLVDataHex=", "set TagNumber=2108", "set TagType=0", "set TagValueInt=11",
          "call GetTagAsTLV=0", "set TagNumber=1023", "set TagType=11", "set TagValueFVLND=2.5", "call GetTagAsTLV=0",
          "set TLVDataHex=3C 08 01 00 0B FF 03 02 00 02 19 ", "set CheckItemMode=0",
          "set BarCode=010460043993125621ABC" + gs + "91EE06", "call FNCheckItemBarcode=0"},
         {}},
        {"btnFNCheckItemBarcode",
         [&] {
             // With the fraction box checked, the quantity tag goes out as 1 whatever edtQuantity
             // holds. Then an STLV 1291 with numerator 1293 and denominator 1294 is built and read
             // as TLV, making the third piece.
             Find<QCheckBox>("chkDivisionalQuantity")->click();
             SetEdit("edtNumerator", "1");
             SetEdit("edtDenominator", "3");
             SetEdit("edtQuantity", "not used");
         },
         {"set ItemStatus=2", "set TLVDataHex=", "set TagNumber=2108", "set TagType=0", "set TagValueInt=11",
          "call GetTagAsTLV=0", "set TagNumber=1023", "set TagType=11", "set TagValueFVLND=1", "call GetTagAsTLV=0",
          "set TagNumber=1291", "set TagType=8", "call FNBeginSTLVTag=0", "set TagNumber=1293", "set TagType=3",
          "set TagValueVLN=1", "call FNAddTag=0", "set TagNumber=1294", "set TagType=3", "set TagValueVLN=3",
          "call FNAddTag=0", "set TagNumber=1291", "set TagType=8", "call GetTagAsTLV=0",
          "set TLVDataHex=3C 08 01 00 0B FF 03 02 00 00 01 0B 05 0C 00 ...", "set CheckItemMode=0",
          "set BarCode=010460043993125621ABC" + gs + "91EE06", "call FNCheckItemBarcode=0"},
         {}},
    });
}

// The quantity of a checked code in either decimal separator under either locale; a refusal names
// the field and checks nothing.
TEST_F(MarkingPageTest, QuantityTakesEitherSeparator)
{
    Open<TfmFNKTN2>();
    // Index 1 is item status 2, which carries a quantity, so edtQuantity is enabled for the number
    // check.
    Find<QComboBox>("cbItemStatus")->setCurrentIndex(1);
    SetCode("0104600439931256");
    CheckNumberField({"edtQuantity", "2", "5", "btnFNCheckItemBarcode", "GetTagAsTLV", "TagValueFVLND", 2.5, "Количество",
                      "FNCheckItemBarcode"});
}

TEST_F(MarkingPageTest, EnablingFollowsStatusAndFraction)
{
    Open<TfmFNKTN2>();
    auto* status = Find<QComboBox>("cbItemStatus");
    auto* fraction = Find<QCheckBox>("chkDivisionalQuantity");
    // Each case gives the status index and the fraction box state, then the expected enabled state
    // of the unit, quantity and numerator/denominator fields. Statuses 2 and 4 carry a quantity;
    // statuses 1 and 3 do not.
    struct Case {
        int index;
        bool fractional, unit, quantity, parts;
    } cases[] = {{0, false, false, false, false}, {1, false, true, true, false}, {1, true, true, false, true},
                 {2, true, false, false, false}, {3, true, true, false, true}, {3, false, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        status->setCurrentIndex(c.index);
        // click() toggles the box, so it is used only when the box differs from the case.
        if (fraction->isChecked() != c.fractional) fraction->click();
        EXPECT_EQ(Find<QComboBox>("cbMeasureUnit")->isEnabled(), c.unit);
        EXPECT_EQ(Find<QLineEdit>("edtQuantity")->isEnabled(), c.quantity);
        EXPECT_EQ(Find<QLineEdit>("edtNumerator")->isEnabled(), c.parts);
        EXPECT_EQ(Find<QLineEdit>("edtDenominator")->isEnabled(), c.parts);
    }
    // There are 24 units, and the last shows its code 255 before the name.
    EXPECT_EQ(Find<QComboBox>("cbMeasureUnit")->count(), 24);
    EXPECT_EQ(Find<QComboBox>("cbMeasureUnit")->itemText(23), Q("255. Иное"));
}

TEST_F(MarkingPageTest, PasteShowsSeparatorsAsMarkersAndSendsTheBytes)
{
    Open<TfmFNKTN2>();
    auto* memo = Find<QPlainTextEdit>("memBarcode");
    memo->clear();
    memo->setFocus();
    // The literal is split after each \x1D because a hex escape would otherwise take the following
    // hex digits too.
    QApplication::clipboard()->setText(Q("0104600439931256215ZK\x1D" "91EE06\x1D" "92abc"));
    QTest::keySequence(memo, QKeySequence::Paste);
    // The paste rewrites both the memo and the clipboard text with markers.
    EXPECT_EQ(memo->toPlainText(), Q("0104600439931256215ZK<0x1D>91EE06<0x1D>92abc"));
    EXPECT_EQ(QApplication::clipboard()->text(), Q("0104600439931256215ZK<0x1D>91EE06<0x1D>92abc"));
    // Sending turns the markers back into separator bytes.
    RunTable({{"btnFNSendItemBarcode", {},
               {"set BarCode=0104600439931256215ZK\x1D" "91EE06\x1D" "92abc", "call FNSendItemBarcode=0"}, {}}});
}

TEST_F(MarkingPageTest, Buttons)
{
    Open<TfmFNKTN2>();
    // Each answer sets the driver values that its button's lines read.
    reg->Answer("FNSendItemBarcode", 0,
                {{"MarkingType", 17485}, {"MarkingTypeEx", 3}, {"CheckItemLocalResult", 0}, {"CheckItemLocalError", 1},
                 {"MarkingType2", 3}, {"KMServerErrorCode", -1}});
    reg->Answer("FNAcceptMakringCode", 0, {{"KMServerCheckingStatus", 31}});
    reg->Answer("FNDeclineMarkingCode", 0, {{"KMServerCheckingStatus", 0}});
    reg->Answer("FNGetKMServerExchangeStatus", 0, {{"MessageState", 2}, {"MessageCount", 1}, {"MessageNumber", 4}});
    reg->Answer("FNGetMarkingCodeWorkStatus", 0, {{"MCCheckStatus", 1}, {"MessageCount", 1}});
    reg->Answer("FNBeginReadNotifications", 0, {{"NotificationCount", 2}, {"NotificationNumber", 4}, {"NotificationSize", 600}});
    reg->Answer("FNReadNotificationBlock", 0,
                {{"NotificationNumber", 4}, {"DataOffset", 0}, {"NotificationSize", 600}, {"DataBlock", vontel::BytesToText("\x01\xFE")}});
    // value(n) yields an empty string when the memo has fewer lines, so a short report fails the
    // comparison instead of crashing.
    const auto line = [this](int n) { return Result().split(u'\n').value(n); };
    RunTable({
        {"btnFNSendItemBarcode", [&] { SetCode("30 31"); Find<QRadioButton>("rbHEX")->setChecked(true); },
         {"set BarcodeHex=30 31", "call FNSendItemBarcode=0"},
         [&] {
             // Type 17485 with MarkingTypeEx 3 gives the "КМ-44" text after the label.
             EXPECT_EQ(line(0), Q("Распознанный тип КТ: Код GS1 Data Matrix: КМ-44"));
             EXPECT_EQ(line(1), Q("Статус локальной проверки    : 0"));
         }},
        {"btnFNAcceptMakringCode", {}, {"call FNAcceptMakringCode=0"},
         [&] {
             EXPECT_EQ(line(0), Q("Сохраненный результат проверки КМ: 31"));
             EXPECT_EQ(line(5), Q("  \"результат проверки КП КМ сформирован ККТ, работающей в автономном режиме\""));
         }},
        {"btnFNDeclineMarkingCode", {}, {"call FNDeclineMarkingCode=0"},
         [&] { EXPECT_EQ(line(1), Q("  \"код маркировки не был проверен ФН и (или) ОИСМ\"")); }},
        {"btnFNGetKMServerExchangeStatus", {}, {"call FNGetKMServerExchangeStatus=0"},
         [&] { EXPECT_EQ(line(0), Q("Состояние передачи уведомлений   : 2, ожидание квитанции на уведомление")); }},
        {"btnFNGetMarkingCodeWorkStatus", {}, {"call FNGetMarkingCodeWorkStatus=0"},
         [&] { EXPECT_EQ(line(6), Q("Количество уведомлений в очереди: 1")); }},
        {"btnFNMarkingClearBuffer", {}, {"call FNMarkingClearBuffer=0"}, [&] { EXPECT_EQ(Result(), QString()); }},
        {"btnFNBeginReadNotifications", {}, {"call FNBeginReadNotifications=0"},
         [&] { EXPECT_EQ(line(2), Q("Размер первого уведомления: 600")); }},
        {"btnFNReadNotificationBlock", {}, {"call FNReadNotificationBlock=0"}, [&] { EXPECT_EQ(line(4), Q("01 FE")); }},
        {"btnFNConfirmNotificationRead", [&] { SetEdit("edtNotificationNumber", "4"); SetEdit("edtCheckSum", "-2"); },
         {"set NotificationNumber=4", "set CheckSum=-2", "call FNConfirmNotificationRead=0"}, {}},
    });
    // A recognition that fails shows nothing; a failed acceptance ends before its lines.
    reg->Reset();
    // Nonzero answers: a recognition returning 3 and an acceptance returning 115 must both leave
    // the memo empty.
    reg->Answer("FNSendItemBarcode", 3);
    reg->Answer("FNAcceptMakringCode", 115);
    Click("btnFNSendItemBarcode");
    EXPECT_EQ(Result(), QString());
    Click("btnFNAcceptMakringCode");
    EXPECT_EQ(Result(), QString());
}

TEST_F(MarkingPageTest, CheckedAndAcceptedOnTheVirtualRegister)
{
    // No answers are queued here; the virtual register itself checks, accepts and counts the code
    // from the page's default inputs.
    UseVirtualRegister();
    Open<TfmFNKTN2>();
    Click("btnFNCheckItemBarcode");
    EXPECT_TRUE(Result().contains(Q("Код ответа ФН на команду онлайн-проверки: 0, Ошибок нет"))) << Result().toStdString();
    EXPECT_TRUE(Result().contains(Q("Распознанный тип КМ          : 4,")));
    Click("btnFNAcceptMakringCode");
    // After acceptance the saved status 15 leads the report, and the work status then counts one
    // saved result.
    EXPECT_TRUE(Result().startsWith(Q("Сохраненный результат проверки КМ: 15"))) << Result().toStdString();
    Click("btnFNGetMarkingCodeWorkStatus");
    EXPECT_TRUE(Result().contains(Q("Кол-во сохр. результатов проверки КМ: 1"))) << Result().toStdString();
    // No message dialog may appear anywhere in the sequence.
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace quorbin::testing

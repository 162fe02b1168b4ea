// "Данные", "ОФД" and "Необнуляемые суммы" offscreen: per button the properties set in order, the
// method and what the memo shows; the TLV loop's scripts; against the virtual register, TLV sent
// into a receipt and a stored document read back.
#include "PageFixture.h"
#include "VirtualSale.h"
#include "fmuFNData.h"
#include "fmuFNOFD.h"
#include "fmuNonClearableSumm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Turns a UTF-8 literal, such as the Cyrillic memo texts expected below, into a QString.
QString Q(const char* text) { return QString::fromUtf8(text); }

class ExchangePageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Each test starts with the C locale as the default, so numbers in reports use a decimal
        // point; the last test switches locales itself through ScopedLocale.
        QLocale::setDefault(QLocale::c());
    }
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }
    void SetMemo(const char* text) { Find<QPlainTextEdit>("Memo")->setPlainText(Q(text)); }
    void SetEdit(const char* name, const char* text) { Find<QLineEdit>(name)->setText(Q(text)); }
};

TEST_F(ExchangePageTest, DataButtons)
{
    Open<TfmFNData>();
    // A lone answer here serves every call of its method; FNGetStatus answers DocumentNumber 41,
    // which btn1 uses in place of the edit's 7.
    reg->Answer("FNRequestFiscalDocumentTLV", 0, {{"DocumentType", 3}, {"DataLength", 120}});
    reg->Answer("FNGetDocumentAsString", 0, {{"StringForPrinting", FromUtf8("КАССОВЫЙ ЧЕК")}});
    reg->Answer("FNPrintDocument", 0, {{"StringForPrinting", FromUtf8("ЧЕК")}});
    reg->Answer("FNGetStatus", 0, {{"DocumentNumber", 41}});
    // Each row names a button, an optional step before the click, the property sets and calls
    // expected in order, and an optional check of the memo. For "0A ZZ 1B" the hex stops at ZZ, so
    // TLVData is the single byte 0x0A, shown as a line break; "31 32" gives the text 12.
    RunTable({
        {"btnFNSendTLV", [&] { SetMemo("0A ZZ 1B"); }, {"set TLVData=\n", "call FNSendTLV=0"}, {}},
        {"btnFNSendTLVOperation", [&] { SetMemo("31 32"); }, {"set TLVData=12", "call FNSendTLVOperation=0"}, {}},
        {"btnFNRequestFiscalDocumentTLV", [&] { SetEdit("edtDocumentNumber", "7"); },
         {"set DocumentNumber=7", "call FNRequestFiscalDocumentTLV=0"},
         [&] { EXPECT_EQ(Memo(), Q("Тип документа: 3\nДлина док-та: 120")); }},
        {"btnReadTLVDoc", [&] { Find<QCheckBox>("chbShowTag")->setChecked(true); },
         {"set RequestDocumentType=0", "set ShowTagNumber=True", "set DocumentNumber=7", "call FNGetDocumentAsString=0"},
         [&] { EXPECT_EQ(Memo(), Q("КАССОВЫЙ ЧЕК")); }},
        {"btnPrintText", {}, {"set RequestDocumentType=0", "set ShowTagNumber=True", "set DocumentNumber=7", "call FNPrintDocument=0"},
         [&] { EXPECT_EQ(Memo(), Q("ЧЕК")); }},
        {"btn1", {}, {"call FNGetStatus=0", "set RequestDocumentType=0", "set ShowTagNumber=True", "set DocumentNumber=41",
                      "call FNGetDocumentAsString=0"}, {}},
    });
    // A failed print leaves the memo empty.
    reg->Reset();
    // Result 52 is a non-zero answer, so the print fails and nothing reaches the memo.
    reg->Answer("FNPrintDocument", 52);
    Click("btnPrintText");
    EXPECT_TRUE(Memo().isEmpty()) << Memo().toStdString();
    // A number that is no integer ends before any call, the memo emptied first.
    SetEdit("edtDocumentNumber", "x");
    // Each of the four buttons that reads the document number must refuse "x" before it touches
    // the driver.
    for (const char* button : {"btnFNRequestFiscalDocumentTLV", "btnReadFiscalDocumentTLV", "btnReadTLVDoc", "btnPrintText"}) {
        SCOPED_TRACE(button);
        // The memo is filled so each button can be seen to empty it. The journal and messages are
        // cleared so only this click counts: no set or call, and one message.
        SetMemo("старый текст");
        Driver();
        journal->clear();
        dialogs.messages.clear();
        Click(button);
        EXPECT_TRUE(Taken().empty());
        EXPECT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(Memo().isEmpty()) << Memo().toStdString();
    }
}

TEST_F(ExchangePageTest, WholeDocumentScripts)
{
    Open<TfmFNData>();
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> steps;
        const char* memo;
        std::size_t calls;
    };
    // Each case queues answers in order. Result 8 ends the read quietly, as does another non-zero
    // result such as 5, or an answer with no data. Every chunk read adds its bytes as hex, each
    // followed by a space.
    const std::vector<Case> cases = {
        {"data, data, 8", {{0, "\x01\x02"}, {0, "\xFF"}, {8, ""}}, "01 02 FF ", 3},
        {"8 at once", {{8, ""}}, "", 1},
        {"data, then 5", {{0, "\x0A"}, {5, ""}}, "0A ", 2},
        {"empty data ends", {{0, "\x0B"}, {0, ""}}, "0B ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        for (const auto& [code, data] : c.steps) reg->Answer("FNReadFiscalDocumentTLV", code, {{"TLVData", vontel::BytesToText(data)}});
        SetEdit("edtDocumentNumber", "3");
        Click("btnReadFiscalDocumentTLV");
        EXPECT_EQ(Memo(), Q(c.memo));
        // The call count shows that the read stops at the ending answer itself, not one call
        // later.
        EXPECT_EQ(reg->CallsOf("FNReadFiscalDocumentTLV").size(), c.calls);
        EXPECT_TRUE(dialogs.messages.empty());
    }
    // A storage that never ends: bounded, with a message.
    reg->Reset();
    // One answer that always gives data never ends the loop by itself, so the page must stop at
    // its cap of 65536 reads and report it.
    reg->Answer("FNReadFiscalDocumentTLV", 0, {{"TLVData", vontel::BytesToText("\x01")}});
    Click("btnReadFiscalDocumentTLV");
    EXPECT_EQ(reg->CallsOf("FNReadFiscalDocumentTLV").size(), static_cast<std::size_t>(65536));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(Q("65536")));
}

TEST_F(ExchangePageTest, OFDButtons)
{
    Open<TfmFNOFD>();
    // InfoExchangeStatus 63 appears as 3Fh; FiscalSignOFD is the bytes 01 AB, written back as hex
    // text.
    reg->Answer("FNGetInfoExchangeStatus", 0, {{"InfoExchangeStatus", 63}, {"MessageCount", 2}});
    reg->Answer("FNGetUnconfirmedDocCount", 0, {{"DocumentCount", 5}});
    reg->Answer("FNGetOFDTicketByDocNumber", 0, {{"FiscalSignOFD", vontel::BytesToText("\x01\xAB")}, {"DocumentNumber", 9}});
    // The print-confirm row types no number: the edit still holds the 9 typed for the ticket row.
    RunTable({
        {"btnFNGetInfoExchangeStatus", {}, {"call FNGetInfoExchangeStatus=0"},
         [&] { EXPECT_TRUE(Memo().contains(Q(" Статус инф. обмена      : 3Fh\n"))); }},
        {"btnFNGetUnconfirmedDocCount", {}, {"call FNGetUnconfirmedDocCount=0"},
         [&] { EXPECT_EQ(Memo(), Q(" Кол-во неподтвержденных документов: 5")); }},
        {"btnFNGetOFDTicketByDocNumber", [&] { SetEdit("edtDocumentNumber", "9"); },
         {"set DocumentNumber=9", "call FNGetOFDTicketByDocNumber=0"},
         [&] { EXPECT_TRUE(Memo().endsWith(Q(" Фискальный признак ОФД  : 01 AB\n Номер ФД                : 9"))); }},
        {"btnFNPrintOperatorConfirm", {}, {"set DocumentNumber=9", "call FNPrintOperatorConfirm=0"},
         [&] { EXPECT_TRUE(Memo().endsWith(Q("9"))); }},
    });
}

TEST_F(ExchangePageTest, NonClearableButtons)
{
    Open<TfmNonClearableSumm>();
    // Currency counts ten-thousandths, so Summ1 of 10000 shows as 1.00 and Summ16 of 100 as 0.01.
    reg->Answer("FNGetNonClearableSumm", 0, {{"Summ1", vontel::Currency{10000}}});
    reg->Answer("FNGetNonClearableSummEx", 0, {{"CheckType", 3}, {"Summ16", vontel::Currency{100}}});
    // Combo index 2 is check type 3, as the expected set shows; the report's heading follows the
    // CheckType the answer gives back.
    Find<QComboBox>("cbCheckType")->setCurrentIndex(2);
    RunTable({
        {"btnFNGetNonClearableSumm", {}, {"call FNGetNonClearableSumm=0"},
         [&] { EXPECT_TRUE(Memo().startsWith(Q("Приход: 1.00\nВозврат прихода: 0.00"))); }},
        {"btnFNGetNonClearableSummEx", {}, {"set CheckType=3", "call FNGetNonClearableSummEx=0"},
         [&] { EXPECT_TRUE(Memo().startsWith(Q("Необн. суммы расхода:\n"))); }},
    });
    // The run over all types stops at the failing one and keeps the reports before it.
    reg->Reset();
    // The third queued answer fails with 98 and ends the run after two reports, each followed by
    // its dashed line.
    reg->Answer("FNGetNonClearableSummEx", 0, {{"CheckType", 1}});
    reg->Answer("FNGetNonClearableSummEx", 0, {{"CheckType", 2}});
    reg->Answer("FNGetNonClearableSummEx", 98);
    Click("btnReadAllNonClearableSumm");
    EXPECT_EQ(reg->CallsOf("FNGetNonClearableSummEx").size(), 3u);
    EXPECT_EQ(Memo().count(Q("Необн. суммы")), 2);
    EXPECT_TRUE(Memo().endsWith(Q("Total : 1.01\n") + QString(25, u'-'))) << Memo().toStdString();
}

// Against the virtual register: TLV into a receipt's operation refused outside a receipt, a stored
// document read back record by record, its text, the sums by type.
TEST_F(ExchangePageTest, VirtualRegister)
{
    UseVirtualRegister();
    Open<TfmFNData>();
    // Sending the TLV outside a receipt succeeds, while the same TLV tied to a receipt operation
    // is refused because no receipt is open.
    SetMemo("B2 04 01 00 05");
    Click("btnFNSendTLV");
    EXPECT_EQ(Driver().ResultCode(), 0);
    Click("btnFNSendTLVOperation");
    EXPECT_NE(Driver().ResultCode(), 0);
    // The refusal's message is dropped, so the later check for no messages counts only the
    // document read.
    dialogs.messages.clear();
    // A receipt stored, then read back by its number record by record.
    SellOnVirtualRegister(Driver(), "Хлеб", vontel::CurrencyFromDouble(12.5), 1);
    ASSERT_EQ(Driver().FNGetStatus(), 0);
    // The number comes from FNGetStatus after the sale, and the test takes it as the sold
    // receipt's.
    const QString number = QString::number(Driver().DocumentNumber());
    Find<QLineEdit>("edtDocumentNumber")->setText(number);
    Click("btnReadFiscalDocumentTLV");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(Memo().isEmpty());
    EXPECT_TRUE(Memo().startsWith(Q("F4 03 04 00 "))) << Memo().toStdString();
    Click("btnFNRequestFiscalDocumentTLV");
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_TRUE(Memo().startsWith(Q("Тип документа: 3\n"))) << Memo().toStdString();
}

// A receipt read back as text shows each item under its name, its own tags named with values; the
// text is Russian, its money and quantities written with the decimal comma under any locale, and
// read and printed alike.
TEST_F(ExchangePageTest, AReceiptsItemsReadBackByName)
{
    UseVirtualRegister();
    TDriver& drv = Driver();
    // The receipt is built directly on the driver. A quantity of 0.5 at a price of 1951400, that
    // is 195.14 in ten-thousandths, comes to 97.57, the 975700 paid on closing.
    drv.FNOpenSession();
    drv.setCheckType(1);
    drv.setQuantity(0.5);
    drv.setPrice(1951400);
    drv.setSumm1(0);
    drv.setDepartment(1);
    drv.setStringForPrinting(FromUtf8("Хлеб"));
    ASSERT_EQ(drv.FNOperation(), 0);
    drv.setSumm1(975700);
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    Open<TfmFNData>();
    SetEdit("edtDocumentNumber", QString::number(drv.DocumentNumber()).toUtf8().constData());
    // Each user locale is applied in turn, and both the read text and the printed text must still
    // show 195,14, 0,5 and 97,57 with a decimal comma.
    for (const TUserLocale& l : UserLocales()) {
        SCOPED_TRACE(l.name);
        const ScopedLocale scope(l.locale);
        for (const char* button : {"btnReadTLVDoc", "btnPrintText"}) {
            SCOPED_TRACE(button);
            Click(button);
            EXPECT_EQ(Driver().ResultCode(), 0);
            // Lines are compared whole, so the item's tags must appear indented by two spaces
            // under the item heading, while the sum line has no indent.
            const QStringList lines = Memo().split(u'\n');
            const qsizetype item = lines.indexOf(Q("Предмет расчета:"));
            ASSERT_GE(item, 0) << Memo().toStdString();
            EXPECT_TRUE(lines.contains(Q("  Наименование предмета расчета: Хлеб"))) << Memo().toStdString();
            EXPECT_TRUE(lines.contains(Q("  Цена за единицу предмета расчета с учетом скидок и наценок: 195,14")))
                << Memo().toStdString();
            EXPECT_TRUE(lines.contains(Q("  Количество предмета расчета: 0,5"))) << Memo().toStdString();
            EXPECT_TRUE(lines.contains(Q("Сумма расчета: 97,57"))) << Memo().toStdString();
        }
    }
}

} // namespace
} // namespace quorbin::testing

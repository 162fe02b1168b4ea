// "Купюроприемник", "МФП", "Товары" and "RedaRura" offscreen against a scripted register: per
// button the properties set in order, the method, and what the page shows.
#include "PageFixture.h"
#include "fmuBillAcceptor.h"
#include "fmuMFP.h"
#include "fmuRedaRura.h"
#include "fmuWares.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace quorbin::testing {
namespace {

// Fixture for the peripheral pages; each test opens its own page, and the helpers reach controls
// by object name.
class PeripheralPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The C locale gives a point separator, so price texts such as 12.50 in the tables are
        // fixed; the locale test sets each user locale itself.
        QLocale::setDefault(QLocale::c());
    }
    QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
    void SetText(const char* name, const char* text) { Find<QLineEdit>(name)->setText(QString::fromUtf8(text)); }
    // An empty memo splits into one empty string, which is why the failure checks compare with
    // QStringList{QString()}.
    QStringList Memo(const char* name = "Memo") { return Find<QPlainTextEdit>(name)->toPlainText().split(u'\n'); }
};

TEST_F(PeripheralPageTest, BillAcceptorButtons)
{
    Open<TfmBillAcceptor>();
    // Rows read as a button, a setup run before its click, the journal lines expected in order,
    // and a check of the page afterwards.
    RunTable({
        {"btnGetCashAcceptorStatus", [&] { reg->Answer("GetCashAcceptorStatus", 0, {{"CashAcceptorPollingMode", 0}}); },
         {"call GetCashAcceptorStatus=0"},
         [&] { EXPECT_EQ(Memo()[4].toStdString(), " Режим опроса купюроприемника : не ведется"); }},
        {"btnGetCashAcceptorRegisters",
         [&] {
             // Index 1 of the register combo is sent as RegisterNumber=1; of the two queued
             // banknote answers the second fails, and the journal writes its code in decimal as
             // 51.
             Find<QComboBox>("cbRegisterNumber")->setCurrentIndex(1);
             reg->Answer("ReadBanknoteCount", 0);
             reg->Answer("ReadBanknoteCount", 0x33);
         },
         {"set RegisterNumber=1", "call GetCashAcceptorRegisters=0", "set BanknoteType=0", "call ReadBanknoteCount=0",
          "set BanknoteType=1", "call ReadBanknoteCount=51"},
         [&] {
             // Five header lines plus the one count that succeeded; the failed second type adds no
             // line.
             ASSERT_EQ(Memo().size(), 6);
             EXPECT_EQ(Memo()[5].toStdString(), " Количество купюр типа 00: 0");
         }},
        {"btnCashAcceptorReport", {}, {"call CashAcceptorReport=0"}, {}},
    });
    reg->Reset();
    // A nonzero status result leaves the memo with no text.
    reg->Answer("GetCashAcceptorStatus", 0x33);
    Click("btnGetCashAcceptorStatus");
    EXPECT_EQ(Memo(), QStringList{QString()});
}

TEST_F(PeripheralPageTest, ModuleButtons)
{
    Open<TfmMFP>();
    RunTable({
        {"btnMFPGetCustomerCode", [&] { reg->Answer("MFPGetCustomerCode", 0, {{"CustomerCode", 77}}); },
         {"call MFPGetCustomerCode=0"}, [&] { EXPECT_EQ(Text("edtMFPCustomerCode").toStdString(), "77"); }},
        {"btnMFPSetCustomerCode", [&] { SetText("edtMFPCustomerCode", "78"); },
         {"set CustomerCode=78", "call MFPSetCustomerCode=0"}, {}},
        {"btnMFPGetPermitActivizationCode", [&] { reg->Answer("MFPGetPermitActivizationCode", 0, {{"PermitActivizationCode", 5}}); },
         {"call MFPGetPermitActivizationCode=0"},
         [&] { EXPECT_EQ(Text("edtMFPActivizationPermitCode").toStdString(), "5"); }},
        {"btnMFPSetPermitActivizationCode",
         [&] {
             // The answer code 0x1B is shown as two upper-case hex digits with an h suffix, "1Bh".
             SetText("edtMFPActivizationPermitCode", "6");
             reg->Answer("MFPSetPermitActivizationCode", 0, {{"AnswerCode", 0x1B}});
         },
         {"set PermitActivizationCode=6", "call MFPSetPermitActivizationCode=0"},
         [&] { EXPECT_EQ(Memo()[0].toStdString(), "Код ответа: 1Bh"); }},
        {"btnMFPPrepareActivization",
         [&] {
             SetText("edtINN", "7701");
             reg->Answer("MFPPrepareActivization", 0, {{"ActivizationControlByte", 0x0C}, {"PrepareActivizationRemainCount", 2}});
         },
         {"set INN=7701", "call MFPPrepareActivization=0"},
         [&] {
             const QStringList lines = Memo();
             ASSERT_EQ(lines.size(), 10);
             EXPECT_EQ(lines[2].toStdString(), " Заводской номер         : не введен");
             EXPECT_EQ(lines[3].toStdString(), " ИНН                     : 7701");
             // Bytes show as two upper-case hex digits with h, counts as plain decimals.
             EXPECT_EQ(lines[8].toStdString(), " Контрольный байт данных активизации: 0Ch");
             EXPECT_EQ(lines[9].toStdString(), " Оставшееся кол-во попыток подготовки активизации: 2");
         }},
        {"btnMFPGetPrepareActivizationResult", {}, {"call MFPGetPrepareActivizationResult=0"},
         [&] { EXPECT_EQ(Memo().size(), 10); }},
        {"btnMFPActivization",
         [&] {
             // Only RNM is typed here; INN=7701 is still set from the prepare row, since the rows
             // share one page.
             SetText("edtRNM", "123");
             reg->Answer("MFPActivization", 0, {{"KPKStr", u"1 4242"}});
         },
         {"set INN=7701", "set RNM=123", "call MFPActivization=0"},
         [&] { EXPECT_EQ(Memo(), QStringList{QStringLiteral("КПК: 1 4242")}); }},
        {"btnGetMFPCode3Status", [&] { reg->Answer("GetMFPCode3Status", 0, {{"MFPStatus", 0x103}, {"ActivizationStatus", 0xCA}}); },
         {"call GetMFPCode3Status=0"},
         [&] {
             // Status 0x103 shows only its low byte, 03h, with the flag letters of that byte; 0xCA
             // pairs with its status text.
             EXPECT_EQ(Memo(), (QStringList{QStringLiteral("Состояние МФП: 03h, Flags: tt"),
                                            QStringLiteral("Расширенное состояние активизации: CAh, Архив закрыт")}));
         }},
        {"btnMFPCloseArchive", {}, {"call MFPCloseArchive=0"}, [&] { EXPECT_EQ(Memo(), QStringList{QString()}); }},
    });
    // A failed status leaves the memo empty; a code that is no integer stops before any call.
    reg->Reset();
    reg->Answer("GetMFPCode3Status", 0x33);
    Click("btnGetMFPCode3Status");
    EXPECT_EQ(Memo(), QStringList{QString()});
    SetText("edtMFPCustomerCode", "1.5");
    // Driver() runs before the journal is cleared, so Taken() holds only what the click records.
    Driver();
    journal->clear();
    Click("btnMFPSetCustomerCode");
    // "1.5" is no integer for the customer code, so no property is set and one message is shown.
    EXPECT_TRUE(Taken().empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(PeripheralPageTest, WareButtons)
{
    Open<TfmWares>();
    // Rows run in order on one page, so UpdateWare sends the department, text and taxes read by
    // the first row, with only the price retyped as 13.5.
    RunTable({
        {"btnReadWare",
         [&] {
             // Tax2 and Tax3 are not in the answer and read back as index 0; Currency 125000 shows
             // as 12.50, its four decimals cut to two.
             Find<QSpinBox>("edtWareCode")->setValue(12);
             reg->Answer("ReadWare", 0, {{"Department", 3}, {"Price", vontel::Currency{125000}}, {"StringForPrinting", u"Хлеб"},
                                         {"Tax1", 2}, {"Tax4", 4}});
         },
         {"set WareCode=12", "call ReadWare=0"},
         [&] {
             EXPECT_EQ(Find<QSpinBox>("edtDepartment")->value(), 3);
             EXPECT_EQ(Text("edtPrice").toStdString(), "12.50");
             EXPECT_EQ(Text("edtStringForPrinting").toStdString(), "Хлеб");
             EXPECT_EQ(Find<QComboBox>("cbTax1")->currentIndex(), 2);
             EXPECT_EQ(Find<QComboBox>("cbTax2")->currentIndex(), 0);
             EXPECT_EQ(Find<QComboBox>("cbTax4")->currentIndex(), 4);
         }},
        {"btnUpdateWare", [&] { SetText("edtPrice", "13.5"); },
         {"set WareCode=12", "set Department=3", "set Price=13.5", "set StringForPrinting=Хлеб", "set Tax1=2", "set Tax2=0",
          "set Tax3=0", "set Tax4=4", "call UpdateWare=0"},
         {}},
        {"btnRemoveWare", {}, {"set WareCode=12", "call RemoveWare=0"}, {}},
        {"btnGetWareBaseCashRegs", {}, {"set WareCode=12", "call GetWareBaseCashRegs=0"},
         [&] { EXPECT_EQ(Memo("memOut").size(), 10); }},
    });
}

// The price typed in the user's locale keeps its four decimals; read back it shows two, in the
// same separator, ungrouped. The other separator is taken too; what is no number names the field.
TEST_F(PeripheralPageTest, WarePriceInTheUsersLocale)
{
    Open<TfmWares>();
    // For each user locale the typed price uses that locale's decimal separator.
    for (const TUserLocale& l : UserLocales()) {
        SCOPED_TRACE(l.name);
        ScopedLocale scope(l.locale);
        const std::string point = l.point;
        SetText("edtPrice", ("1234" + point + "5678").c_str());
        Driver();
        journal->clear();
        Click("btnUpdateWare");
        const std::vector<std::string> taken = Taken();
        ASSERT_GE(taken.size(), 3u);
        // The third journal line is the price, after WareCode and Department; all four decimals
        // reach the driver.
        EXPECT_EQ(taken[2], "set Price=1234.5678");
        reg->Reset();
        reg->Answer("ReadWare", 0, {{"Price", vontel::Currency{12345678}}});
        Click("btnReadWare");
        // Currency 12345678 is 1234.5678 and shows rounded to two decimals: 1234, the separator,
        // then 57, with no grouping.
        EXPECT_EQ(Text("edtPrice").toStdString(), "1234" + point + "57");
        // The other separator is taken too; what is no number is refused with the field's name.
        SetText("edtPrice", point == "," ? "1.5" : "1,5");
        journal->clear();
        Click("btnUpdateWare");
        const std::vector<std::string> other = Taken();
        ASSERT_GE(other.size(), 3u);
        EXPECT_EQ(other[2], "set Price=1.5");
        SetText("edtPrice", "1.5.");
        journal->clear();
        Click("btnUpdateWare");
        // "1.5." is no number: no call is journalled and the one message names the field "Цена".
        EXPECT_TRUE(Taken().empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Некорректное значение в поле\r\n\"Цена\""));
        // The messages are cleared so that the next locale's count of one holds.
        dialogs.messages.clear();
    }
}

TEST_F(PeripheralPageTest, ErrorDescription)
{
    Open<TfmRedaRura>();
    RunTable({{"btnReadErrorDescription",
               [&] {
                   Find<QSpinBox>("edtErrorCode")->setValue(80);
                   reg->Answer("ReadErrorDescription", 0, {{"ErrorDescription", u"Идет печать"}});
               },
               {"set ErrorCode=80", "call ReadErrorDescription=0"},
               [&] { EXPECT_EQ(Text("edtErrorDescription").toStdString(), "Идет печать"); }}});
    reg->Reset();
    // The failed read's "x" is never shown; the field keeps the description from the row above.
    reg->Answer("ReadErrorDescription", 0x33, {{"ErrorDescription", u"x"}});
    Click("btnReadErrorDescription");
    EXPECT_EQ(Text("edtErrorDescription").toStdString(), "Идет печать");
}

} // namespace
} // namespace quorbin::testing

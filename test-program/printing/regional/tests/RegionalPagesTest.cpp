// "Беларусь (СКНО)", "НИ 2", "Таджикистан", "Онлайн платежи" and "Квил" offscreen against a
// scripted register: per button the properties set in order, the method, what the page shows, and
// what a failure clears; the tax inspector's question.
#include "Cp1251.h"
#include "EditTypingLimit.h"
#include "PageFixture.h"
#include "fmuOnlinePay.h"
#include "fmuQuil.h"
#include "fmuSKNO.h"
#include "fmuTadjikistan.h"
#include "fmuTaxOfficer2.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Shared fixture for the regional pages: it finds widgets by object name and checks what a failing
// driver call clears.
class RegionalPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The C locale makes date and amount texts predictable, for example "1 Feb 2024" and
        // "9.9"; tests that need another locale set it with ScopedLocale.
        QLocale::setDefault(QLocale::c());
    }
    QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
    void SetText(const char* name, const QString& text) { Find<QLineEdit>(name)->setText(text); }
    QString Memo() { return Find<QPlainTextEdit>("memOut")->toPlainText(); }
    // Fills each named field with "old", scripts the method to return 0x33, clicks the button, and
    // expects every named field to be empty.
    void ExpectClearedOnFailure(const char* button, const char* method, std::vector<const char*> cleared)
    {
        SCOPED_TRACE(button);
        for (const char* name : cleared) SetText(name, QStringLiteral("old"));
        // Reset comes before Answer so that answers scripted by an earlier row do not leak into
        // this failure.
        reg->Reset();
        reg->Answer(method, 0x33);
        Click(button);
        for (const char* name : cleared) EXPECT_TRUE(Text(name).isEmpty()) << name;
    }
};

TEST_F(RegionalPageTest, SKNOButtons)
{
    Open<TfmSKNO>();
    // Each row gives a button, the setup before the click, the expected journal of property sets
    // and the call with its result, and the check of what the page shows.
    RunTable({
        {"btnFiscalization",
         [&] {
             SetText("edtNewPasswordTI", QStringLiteral("4"));
             SetText("edtRNM", QStringLiteral("1234"));
             SetText("edtINN", QStringLiteral("190000000"));
             // A RegistrationNumber of 1 must reach the spin box; FreeRegistration 15 and
             // SessionNumber 0 must appear as text.
             reg->Answer("Fiscalization", 0, {{"RegistrationNumber", 1}, {"FreeRegistration", 15}, {"SessionNumber", 0}});
         },
         {"set NewPasswordTI=4", "set RNM=1234", "set INN=190000000", "call Fiscalization=0"},
         [&] {
             EXPECT_EQ(Find<QSpinBox>("seRegistrationNumber")->value(), 1);
             EXPECT_EQ(Text("edtFreeRegistration").toStdString(), "15");
             EXPECT_EQ(Text("edtSessionNumber").toStdString(), "0");
         }},
        {"btnGetFiscalizationParameters",
         [&] {
             Find<QSpinBox>("seRegistrationNumber")->setValue(1);
             reg->Answer("GetFiscalizationParameters", 0,
                         {{"NewPasswordTI", 4}, {"RNM", u""}, {"INN", u"190000000"}, {"SessionNumber", 3},
                          {"Date", vontel::DateFromParts(2024, 2, 1)}, {"KSAInfo", FromUtf8("Касса-1")}});
         },
         {"set RegistrationNumber=1", "call GetFiscalizationParameters=0"},
         [&] {
             // The empty RNM answer is shown as "не задан", not as an empty field.
             EXPECT_EQ(Text("edtRNM").toStdString(), "не задан");
             EXPECT_EQ(Text("edtSessionNumber").toStdString(), "3");
             const QStringList lines = Memo().split(u'\n');
             ASSERT_EQ(lines.size(), 2);
             EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Дата перерегистрации: ")));
             EXPECT_EQ(lines[1].toStdString(), "Модель КСА: Касса-1");
         }},
        {"btnGetSKNOStatus", [&] { reg->Answer("GetEKLZCode1Report", 0, {{"SKNOError", 5}, {"SKNOStatus", 0x0841}}); },
         {"call GetEKLZCode1Report=0"},
         [&] {
             const QStringList lines = Memo().split(u'\n');
             // 14 lines: one error line, then the 13 status lines (the hex word and 12 bits).
             ASSERT_EQ(lines.size(), 14);
             EXPECT_EQ(lines[0].toStdString(), "Ошибка СКНО: 5h");
             EXPECT_EQ(lines[1].toStdString(), "Статус СКНО: 0841h");
         }},
        {"btnGetSKNODateTime",
         [&] {
             reg->Answer("GetEKLZCode2Report", 0,
                         {{"Date", vontel::DateFromParts(2024, 2, 1)}, {"Time", vontel::DateFromParts(1899, 12, 30, 14, 5, 7)},
                          {"SessionNumber", 8}, {"RNM", u"77"}, {"SKNOStatus", 1}});
         },
         {"call GetEKLZCode2Report=0"},
         [&] {
             EXPECT_EQ(Text("edtRNM").toStdString(), "77");
             EXPECT_EQ(Text("edtSessionNumber").toStdString(), "8");
             // In the C locale the date reads "1 Feb 2024", and the time keeps its seconds.
             EXPECT_TRUE(Memo().startsWith(QStringLiteral("Дата и время СКНО: 1 Feb 2024 14:05:07\n"))) << Memo().toStdString();
             EXPECT_TRUE(Memo().contains(QStringLiteral("Статус СКНО: 0001h")));
         }},
        {"btnGetSKNOIdentifier",
         [&] { reg->Answer("GetEKLZCode3Report", 0, {{"SKNOIdentifier", common::Cp1251ToUtf16(std::string("\x01\xA2\xFF", 3))}}); },
         {"call GetEKLZCode3Report=0"},
         [&] { EXPECT_TRUE(Memo().startsWith(QStringLiteral("Уникальный идентификатор СКНО: 01A2FF\n"))); }},
    });
    // Fiscalization clears its own set of three fields; the read buttons below clear the date and
    // session instead.
    ExpectClearedOnFailure("btnFiscalization", "Fiscalization", {"edtFreeRegistration", "edtSessionNumber", "edtDate"});
    for (const auto& [button, method] : {std::pair{"btnGetFiscalizationParameters", "GetFiscalizationParameters"},
                                         std::pair{"btnGetSKNOStatus", "GetEKLZCode1Report"},
                                         std::pair{"btnGetSKNODateTime", "GetEKLZCode2Report"},
                                         std::pair{"btnGetSKNOIdentifier", "GetEKLZCode3Report"}}) {
        // The memo is filled beforehand to show that Query empties it even when the call fails.
        Find<QPlainTextEdit>("memOut")->setPlainText(QStringLiteral("old"));
        ExpectClearedOnFailure(button, method, {"edtDate", "edtSessionNumber"});
        EXPECT_TRUE(Memo().isEmpty()) << button;
    }
    // A password that is no number goes nowhere.
    reg->Reset();
    // Typed text bypasses the key filter, so a non-number can still reach the button.
    SetText("edtNewPasswordTI", QStringLiteral("12a"));
    Click("btnFiscalization");
    // One message names the bad text, and the register receives no calls at all.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "\"12a\" не является целым числом");
    EXPECT_TRUE(reg->Calls().empty());
    // The password entry's typing limit stays at 100 even though the digit filter is installed.
    EXPECT_EQ(common::TypingLimit(Find<QLineEdit>("edtNewPasswordTI")), 100);
}

TEST_F(RegionalPageTest, TaxOfficer2Buttons)
{
    Open<TfmTaxOfficer2>();
    Driver().setPassword(30);
    // With the entered tax password equal to the password, ConfirmNI asks nothing, so the rows run
    // without dialog answers.
    Driver().setEnteredTaxPassword(30); // entered before: no question
    const auto report = [&](const char* method) {
        reg->Answer(method, 0,
                    {{"FirstSessionNumber", 2}, {"LastSessionNumber", 6}, {"FirstSessionDate", vontel::DateFromParts(2024, 1, 1)},
                     {"LastSessionDate", vontel::DateFromParts(2024, 1, 9)}, {"Summ1", vontel::Currency{10000}},
                     {"Summ2", vontel::Currency{20000}}, {"Summ3", vontel::Currency{30000}}, {"Summ4", vontel::Currency{40000}}});
    };
    const auto shows = [&] {
        EXPECT_EQ(Find<QSpinBox>("seFirstSessionNumber")->value(), 2);
        EXPECT_EQ(Find<QSpinBox>("seLastSessionNumber")->value(), 6);
        EXPECT_EQ(Find<QDateEdit>("dtpLastSessionDate")->date(), QDate(2024, 1, 9));
        // Currency{10000} shows as "1.00" and Currency{40000} as "4.00", so one unit is 10000
        // currency steps.
        EXPECT_EQ(Text("edtSumm1").toStdString(), "1.00");
        EXPECT_EQ(Text("edtSumm4").toStdString(), "4.00");
    };
    // Checks the first date picker's initial value before any button has written to it.
    EXPECT_EQ(Find<QDateEdit>("dtpFirstSessionDate")->date(), QDate(2003, 12, 8));
    RunTable({
        {"btnShortReportInSessionRange",
         [&] {
             Find<QSpinBox>("seFirstSessionNumber")->setValue(1);
             Find<QSpinBox>("seLastSessionNumber")->setValue(5);
             report("GetShortReportInSessionRange");
         },
         {"set FirstSessionNumber=1", "set LastSessionNumber=5", "call GetShortReportInSessionRange=0"}, shows},
        {"btnShortReportInDatesRange",
         [&] {
             Find<QDateEdit>("dtpFirstSessionDate")->setDate(QDate(2024, 1, 1));
             report("GetShortReportInDatesRange");
         },
         {"set FirstSessionDate=01.01.2024", "set LastSessionDate=09.01.2024", "call GetShortReportInDatesRange=0"}, shows},
        {"btnReadEKLZActivizationParams",
         [&] {
             Find<QSpinBox>("seRegistrationNumber")->setValue(1);
             reg->Answer("ReadEKLZActivizationParams", 0, {{"SessionNumber", 12}, {"EKLZNumber", u"0012345678"}});
         },
         {"set RegistrationNumber=1", "call ReadEKLZActivizationParams=0"},
         [&] {
             EXPECT_EQ(Text("edtSessionNumber").toStdString(), "12");
             EXPECT_EQ(Text("edtEKLZNumber").toStdString(), "0012345678");
             EXPECT_FALSE(Text("edtECRDate").isEmpty());
         }},
    });
    const std::vector<const char*> results = {"edtECRDate", "edtSessionNumber", "edtSumm1", "edtSumm2", "edtSumm3", "edtSumm4", "edtEKLZNumber"};
    // The same seven fields are cleared whichever of the three bodies fails.
    ExpectClearedOnFailure("btnShortReportInSessionRange", "GetShortReportInSessionRange", results);
    ExpectClearedOnFailure("btnShortReportInDatesRange", "GetShortReportInDatesRange", results);
    ExpectClearedOnFailure("btnReadEKLZActivizationParams", "ReadEKLZActivizationParams", results);
}

// "НИ 2" asks whenever the password entered last is another, lock or not; No sends nothing.
TEST_F(RegionalPageTest, TaxOfficer2AsksBeforeAnotherPassword)
{
    Open<TfmTaxOfficer2>();
    // No runs first and must send nothing; Yes then lets exactly one call through.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        reg->Reset();
        dialogs.messages.clear();
        dialogs.answers = {answer};
        Driver().setPassword(30);
        // An entered password of 0 differs from the password 30, which is what makes ConfirmNI
        // ask.
        Driver().setEnteredTaxPassword(0);
        Click("btnReadEKLZActivizationParams");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title.toStdString(), "Внимание!");
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
        // The warning text must contain exactly two CRLF line breaks.
        EXPECT_EQ(dialogs.messages[0].text.count(QStringLiteral("\r\n")), 2);
        EXPECT_EQ(reg->Calls().size(), answer == QMessageBox::Yes ? 1u : 0u);
    }
}

TEST_F(RegionalPageTest, TadjikistanButtons)
{
    Open<TfmTadjikistan>();
    RunTable({
        {"btnWriteRNM", [&] { SetText("edtRNM", QStringLiteral("000123")); }, {"set RNM=000123", "call WriteRNMTj=0"}, {}},
        {"btnReadRNM", [&] { reg->Answer("ReadRNMTj", 0, {{"RNM", u"000456"}}); }, {"call ReadRNMTj=0"},
         [&] { EXPECT_EQ(Text("edtRNM").toStdString(), "000456"); }},
    });
    // The RNM edit's typing limit is checked as 100.
    EXPECT_EQ(common::TypingLimit(Find<QLineEdit>("edtRNM")), 100);
}

// In Russian the SKNO time keeps its seconds too.
TEST_F(RegionalPageTest, SKNODateTimeInRussian)
{
    Open<TfmSKNO>();
    // Under the Russian locale the date reads 01.02.2024, and the time still keeps its seconds.
    ScopedLocale russian(QLocale(QLocale::Russian, QLocale::Russia));
    reg->Answer("GetEKLZCode2Report", 0,
                {{"Date", vontel::DateFromParts(2024, 2, 1)}, {"Time", vontel::DateFromParts(1899, 12, 30, 14, 5, 7)}});
    Click("btnGetSKNODateTime");
    EXPECT_TRUE(Memo().startsWith(QStringLiteral("Дата и время СКНО: 01.02.2024 14:05:07\n"))) << Memo().toStdString();
}

// The sum typed and shown in the user's locale: all four decimals sent, thousands not grouped; the
// other separator is taken too, and a text that is no number sends nothing and names the field.
TEST_F(RegionalPageTest, OnlinePaySumInTheUsersLocale)
{
    Open<TfmOnlinePay>();
    // Each user locale runs the whole sequence below, with its own decimal separator.
    for (const TUserLocale& l : UserLocales()) {
        SCOPED_TRACE(l.name);
        ScopedLocale scope(l.locale);
        const QString point = QLatin1String(l.point);
        // "12345" plus the locale's separator plus "1234" must reach the driver as 12345.1234: all
        // four decimals, with the point.
        SetText("edtSumm1", QStringLiteral("12345") + point + QStringLiteral("1234"));
        Driver();
        journal->clear();
        Click("btnOnlinePay");
        const std::vector<std::string> taken = Taken();
        EXPECT_NE(std::find(taken.begin(), taken.end(), "set Summ1=12345.1234"), taken.end());
        reg->Reset();
        // Currency{123455000} is 12345.5, since 10000 steps make one unit; it is shown with the
        // locale's separator and no thousands grouping.
        reg->Answer("OPGetLastStatus", 0, {{"OPSystem", 1}, {"OPTransactionType", 1}, {"Summ1", vontel::Currency{123455000}}});
        Click("btnOPGetLastStatus");
        EXPECT_EQ(Text("edtSumm1"), QStringLiteral("12345") + point + u'5');
        // The other separator is taken too; what is no number is refused with the field's name.
        SetText("edtSumm1", point == u',' ? QStringLiteral("1.5") : QStringLiteral("1,5"));
        journal->clear();
        Click("btnOnlinePay");
        const std::vector<std::string> other = Taken();
        EXPECT_NE(std::find(other.begin(), other.end(), "set Summ1=1.5"), other.end());
        // Spaces and two commas make the text no number, so nothing is sent and one message names
        // the field Summ1.
        SetText("edtSumm1", QStringLiteral("1 5,0,0"));
        journal->clear();
        Click("btnOnlinePay");
        EXPECT_TRUE(Taken().empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Некорректное значение в поле\r\n\"Summ1\""));
        // Messages are cleared so that the next locale's single-message check starts from zero.
        dialogs.messages.clear();
    }
}

TEST_F(RegionalPageTest, OnlinePayButtons)
{
    Open<TfmOnlinePay>();
    // 11 requisite items: numbers 1 to 10, then 254.
    ASSERT_EQ(Find<QComboBox>("cbOPRequisiteNumber")->count(), 11);
    RunTable({
        {"btnOnlinePay",
         [&] {
             // Combo index 2 is sent as OPTransactionType=3, because the index is one less than
             // the type; OPSystem goes out as 1.
             Find<QComboBox>("cbOPTransactionType")->setCurrentIndex(2);
             Find<QComboBox>("cbOPBarcodeInputType")->setCurrentIndex(1);
             SetText("edtSumm1", QStringLiteral("12.5"));
             SetText("edtOPIdPayment", QStringLiteral("PAY-1"));
         },
         {"set OPSystem=1", "set OPTransactionType=3", "set OPBarcodeInputType=1", "set Summ1=12.5", "set OPIdPayment=PAY-1",
          "call OnlinePay=0"},
         {}},
        {"btnOPGetLastStatus",
         [&] {
             Find<QComboBox>("cbOPTransactionType")->setCurrentIndex(0);
             reg->Answer("OPGetLastStatus", 0,
                         {{"OPSystem", 1}, {"OPTransactionType", 2}, {"Summ1", vontel::Currency{99000}},
                          {"OPTransactionStatus", 7}, {"OPIdPayment", u"PAY-2"}});
         },
         {"call OPGetLastStatus=0"},
         [&] {
             EXPECT_EQ(Find<QComboBox>("cbOPSystem")->currentText().toStdString(), "1 - МОБИ");
             // Transaction type 2 from the device selects combo index 1.
             EXPECT_EQ(Find<QComboBox>("cbOPTransactionType")->currentIndex(), 1);
             // Currency{99000} is 9.9; trailing zeros are dropped.
             EXPECT_EQ(Text("edtSumm1").toStdString(), "9.9");
             // Status 7 has no text of its own, so it reads "7 - Неизвестный код".
             EXPECT_EQ(Text("edtOPTransactionStatus").toStdString(), "7 - Неизвестный код");
             EXPECT_EQ(Text("edtOPIdPayment").toStdString(), "PAY-2");
         }},
        {"btnOPGetLastRequisite",
         [&] {
             // The last combo item, index 10, sends requisite number 254.
             Find<QComboBox>("cbOPRequisiteNumber")->setCurrentIndex(10);
             reg->Answer("OPGetLastRequisite", 0, {{"OPRequisiteValue", u"no error"}});
         },
         {"set OPRequisiteNumber=254", "call OPGetLastRequisite=0"},
         [&] { EXPECT_EQ(Text("edtOPRequisiteValue").toStdString(), "no error"); }},
    });
    // A failed status read leaves the cleared fields and "0".
    reg->Reset();
    // Although the failing answer carries a payment id, the page shows the cleared fields: "0" in
    // the sum and empty id and status.
    reg->Answer("OPGetLastStatus", 0x34, {{"OPIdPayment", u"stale"}});
    Click("btnOPGetLastStatus");
    EXPECT_EQ(Text("edtSumm1").toStdString(), "0");
    EXPECT_TRUE(Text("edtOPIdPayment").isEmpty());
    EXPECT_TRUE(Text("edtOPTransactionStatus").isEmpty());
    ExpectClearedOnFailure("btnOPGetLastRequisite", "OPGetLastRequisite", {"edtOPRequisiteValue"});
    // An amount that does not convert goes nowhere.
    reg->Reset();
    // A non-numeric amount brings one message and no register call at all.
    SetText("edtSumm1", QStringLiteral("много"));
    Click("btnOnlinePay");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(reg->Calls().empty());
}

TEST_F(RegionalPageTest, QuilShowsTheTokenWhateverTheResult)
{
    Open<TfmQuil>();
    // The token field is read-only; only the button fills it.
    EXPECT_TRUE(Find<QLineEdit>("edtToken")->isReadOnly());
    // A failed generation still clears the old text; with no token scripted, the field ends up
    // empty.
    reg->Answer("GenerateQuilToken", 0x37);
    SetText("edtToken", QStringLiteral("old"));
    Click("btnGenerateQuilToken");
    EXPECT_TRUE(Text("edtToken").isEmpty());
    reg->Reset();
    RunTable({
        {"btnGenerateQuilToken", [&] { reg->Answer("GenerateQuilToken", 0, {{"Token", u"QK-123"}}); }, {"call GenerateQuilToken=0"},
         [&] { EXPECT_EQ(Text("edtToken").toStdString(), "QK-123"); }},
    });
}

} // namespace
} // namespace quorbin::testing

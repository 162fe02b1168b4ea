// "ФП", "НИ", "Беларусь" and "Программирование" offscreen against a scripted register: per button
// the properties set in order, the method, what the page shows, and what a failure clears; the tax
// inspector's questions; what the settings keep.
#include "ControlParams.h"
#include "EditTypingLimit.h"
#include "PageFixture.h"
#include "RegistryKey.h"
#include "fmuBelarus.h"
#include "fmuFiscalMemory.h"
#include "fmuTaxOfficer.h"
#include "fmuWriteSerial.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// reg is the scripted register; dialogs collects the messages shown and hands out the queued
// answers.
class FiscalMemoryPageTest : public PageTest {
protected:
    QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
    void SetText(const char* name, const QString& text) { Find<QLineEdit>(name)->setText(text); }
    // The model's tax-password lock (model parameter 40).
    void Lock(bool on) { reg->Answer("ReadModelParamValue", 0, {{"ModelParamValue", FromUtf8(on ? "True" : "False")}}); }
    // A failed call clears the fields it would fill, however they were filled before.
    void ExpectClearedOnFailure(const char* button, const char* method, std::vector<const char*> cleared)
    {
        SCOPED_TRACE(button);
        // The fields are filled with "old" first, so the check proves that the failure cleared
        // them, not that they were empty already.
        for (const char* name : cleared) SetText(name, QStringLiteral("old"));
        // Earlier answers and calls are dropped, and the lock is answered off so that no question
        // stops the click before the method.
        reg->Reset();
        Lock(false);
        // The method is scripted to return a nonzero result, which the pages treat as a failure.
        reg->Answer(method, 0x33);
        Click(button);
        for (const char* name : cleared) EXPECT_TRUE(Text(name).isEmpty()) << name;
    }
    std::vector<const char*> Asked() const
    {
        std::vector<const char*> titles;
        // The two questions are told apart by their text: the lock warning begins with
        // "Фискализацию", and anything else counts as the ConfirmNI question.
        for (const auto& m : dialogs.messages) titles.push_back(m.text.startsWith(QStringLiteral("Фискализацию")) ? "lock" : "NI");
        return titles;
    }
};

// Each row covers one button on "ФП"; the Russian locale set above makes the sums use a decimal
// comma.
TEST_F(FiscalMemoryPageTest, FiscalMemoryButtons)
{
    // Sums with the operator's decimal comma.
    const ScopedLocale russian(QLocale(QLocale::Russian, QLocale::Russia));
    Open<TfmFiscalMemory>();
    // Each row gives the button, its setup, the expected property sets and calls in order, and
    // checks on what the page shows.
    RunTable({
        {"btnGetFMRecordsSum",
         [&] {
             // Index 1 is the after-last-fiscalization item, hence TypeOfSumOfEntriesFM=True.
             Find<QComboBox>("cbFMType")->setCurrentIndex(1);
             // Currency 125000 becomes "12,50" and 9990000 becomes "999,00", so the amount is
             // divided by 10000 and shown with two decimals.
             reg->Answer("GetFMRecordsSum", 0,
                         {{"Summ1", vontel::Currency{125000}}, {"Summ2", vontel::Currency{20000}},
                          {"Summ3", vontel::Currency{0}}, {"Summ4", vontel::Currency{9990000}}});
         },
         {"set TypeOfSumOfEntriesFM=True", "call GetFMRecordsSum=0"},
         [&] {
             EXPECT_EQ(Text("edtSumm1").toStdString(), "12,50");
             EXPECT_EQ(Text("edtSumm4").toStdString(), "999,00");
         }},
        {"btnGetLastFMRecordDate",
         [&] {
             // TypeOfLastEntryFM true with Ex 1 gives "Смен. итог", since only Ex 2 overrides it.
             reg->Answer("GetLastFMRecordDate", 0,
                         {{"TypeOfLastEntryFM", true}, {"TypeOfLastEntryFMEx", 1}, {"Date", vontel::DateFromParts(2024, 3, 9)}});
         },
         {"call GetLastFMRecordDate=0"},
         [&] {
             EXPECT_EQ(Text("edtFMType").toStdString(), "Смен. итог");
             EXPECT_FALSE(Text("edtFMDate").isEmpty());
         }},
        {"btnInitFM", {}, {"call InitFM=0"}, {}},
        {"btnCheckFM",
         [&] {
             // Index 3 is sent unchanged as CheckingType=3.
             Find<QComboBox>("cbCheckingType")->setCurrentIndex(3);
             reg->Answer("CheckFM", 0, {{"RecordCount", 2}});
         },
         {"set CheckingType=3", "call CheckFM=0"},
         [&] { EXPECT_EQ(Text("edtRecordsCount").toStdString(), "2"); }},
    });
    // The record kind: an EJ activation replaces the shift/fiscal text.
    reg->Reset();
    // Ex 2 replaces the text even though TypeOfLastEntryFM is false.
    reg->Answer("GetLastFMRecordDate", 0, {{"TypeOfLastEntryFM", false}, {"TypeOfLastEntryFMEx", 2}});
    Click("btnGetLastFMRecordDate");
    EXPECT_EQ(Text("edtFMType").toStdString(), "Активиз. ЭКЛЗ");
    reg->Reset();
    // With the boolean false and Ex 0, the fiscal text remains.
    reg->Answer("GetLastFMRecordDate", 0, {{"TypeOfLastEntryFM", false}, {"TypeOfLastEntryFMEx", 0}});
    Click("btnGetLastFMRecordDate");
    EXPECT_EQ(Text("edtFMType").toStdString(), "Фискал.");
}

TEST_F(FiscalMemoryPageTest, FiscalMemoryFailuresClearTheirFields)
{
    Open<TfmFiscalMemory>();
    ExpectClearedOnFailure("btnGetFMRecordsSum", "GetFMRecordsSum", {"edtSumm1", "edtSumm2", "edtSumm3", "edtSumm4"});
    ExpectClearedOnFailure("btnGetLastFMRecordDate", "GetLastFMRecordDate", {"edtFMType", "edtFMDate"});
    ExpectClearedOnFailure("btnCheckFM", "CheckFM", {"edtRecordsCount"});
    // The failures raise no message through dialogs; clearing the fields is the only visible
    // effect.
    EXPECT_TRUE(dialogs.messages.empty());
}

// With the lock off, ConfirmNI asks nothing, so each button runs straight through after the lock
// reads.
TEST_F(FiscalMemoryPageTest, TaxOfficerButtonsWithoutTheLock)
{
    Lock(false);
    Open<TfmTaxOfficer>();
    // Each "НИ" button first reads model parameter 40; withLock puts those two log entries in
    // front of the rest.
    const std::string lockRead[] = {"set ModelParamNumber=40", "call ReadModelParamValue=0"};
    auto withLock = [&](std::vector<std::string> rest) {
        rest.insert(rest.begin(), std::begin(lockRead), std::end(lockRead));
        return rest;
    };
    const auto range = [&] {
        reg->Answer("FiscalReportForSessionRange", 0,
                    {{"FirstSessionNumber", 3}, {"LastSessionNumber", 9},
                     {"FirstSessionDate", vontel::DateFromParts(2024, 1, 2)}, {"LastSessionDate", vontel::DateFromParts(2024, 5, 6)}});
    };
    RunTable({
        {"btnFiscalization",
         [&] {
             SetText("edtNewPasswordTI", QStringLiteral("123"));
             SetText("edtRNM", QStringLiteral("0000012345"));
             SetText("edtINN", QStringLiteral("7700000000"));
             // The fiscalization's outputs go to the registration spin box and the three edits
             // below.
             reg->Answer("Fiscalization", 0,
                         {{"RegistrationNumber", 2}, {"FreeRegistration", 14}, {"SessionNumber", 5},
                          {"Date", vontel::DateFromParts(2024, 3, 9)}});
         },
         // The lock is asked twice: for the warning, then for ConfirmNI.
         withLock({"set ModelParamNumber=40", "call ReadModelParamValue=0", "set NewPasswordTI=123",
                   "set RNM=0000012345", "set INN=7700000000", "call Fiscalization=0"}),
         [&] {
             EXPECT_EQ(Find<QSpinBox>("seRegistrationNumber")->value(), 2);
             EXPECT_EQ(Text("edtFreeRegistration").toStdString(), "14");
             EXPECT_EQ(Text("edtSessionNumber").toStdString(), "5");
             EXPECT_FALSE(Text("edtDate").isEmpty());
         }},
        {"btnGetFiscalizationParameters",
         [&] {
             // The registration number is sent from the spin box before the call.
             Find<QSpinBox>("seRegistrationNumber")->setValue(1);
             // An empty RNM shows as "не задан", and the password edit shows the returned
             // NewPasswordTI.
             reg->Answer("GetFiscalizationParameters", 0, {{"NewPasswordTI", 77}, {"RNM", u""}, {"INN", u"123"}, {"SessionNumber", 4}});
         },
         withLock({"set RegistrationNumber=1", "call GetFiscalizationParameters=0"}),
         [&] {
             EXPECT_EQ(Text("edtNewPasswordTI").toStdString(), "77");
             EXPECT_EQ(Text("edtRNM").toStdString(), "не задан");
             EXPECT_EQ(Text("edtINN").toStdString(), "123");
             EXPECT_EQ(Text("edtSessionNumber").toStdString(), "4");
         }},
        {"btnGetRangeDatesAndSessions", {}, withLock({"call GetRangeDatesAndSessions=0"}), {}},
        {"btnFiscalReportforDatesRange",
         [&] {
             // Index 1 sends ReportType=True.
             Find<QComboBox>("cbReportType")->setCurrentIndex(1);
             Find<QDateEdit>("dtpFirstSessionDate")->setDate(QDate(2024, 1, 2));
             Find<QDateEdit>("dtpLastSessionDate")->setDate(QDate(2024, 1, 3));
         },
         withLock({"set ReportType=True", "set FirstSessionDate=02.01.2024", "set LastSessionDate=03.01.2024",
                   "call FiscalReportForDatesRange=0"}),
         {}},
        {"btnFiscalReportforSessionRange",
         [&] {
             Find<QComboBox>("cbReportType")->setCurrentIndex(0);
             Find<QSpinBox>("seFirstSessionNumber")->setValue(2);
             Find<QSpinBox>("seLastSessionNumber")->setValue(8);
             // The answer returns a different range from the one typed, which proves that
             // ShowRange overwrites the controls.
             range();
         },
         withLock({"set ReportType=False", "set FirstSessionNumber=2", "set LastSessionNumber=8",
                   "call FiscalReportForSessionRange=0"}),
         [&] {
             // 3 and 9 come from the register, not from the 2 and 8 that were typed.
             EXPECT_EQ(Find<QSpinBox>("seFirstSessionNumber")->value(), 3);
             EXPECT_EQ(Find<QSpinBox>("seLastSessionNumber")->value(), 9);
             EXPECT_EQ(Find<QDateEdit>("dtpLastSessionDate")->date(), QDate(2024, 5, 6));
         }},
        {"btnInterruptFullReport", {}, withLock({"call InterruptFullReport=0"}), {}},
        {"btnOperationalTaxReport", {}, withLock({"call PrintOperationalTaxReport=0"}), {}},
    });
}

// Only the fields each call fills are cleared on failure; the registration number spin box is not
// among them.
TEST_F(FiscalMemoryPageTest, TaxOfficerFailuresClearTheirFields)
{
    Lock(false);
    Open<TfmTaxOfficer>();
    // The fiscalization clears the free registrations, the session and the date.
    ExpectClearedOnFailure("btnFiscalization", "Fiscalization", {"edtFreeRegistration", "edtSessionNumber", "edtDate"});
    // Reading the parameters clears only the date and the session.
    ExpectClearedOnFailure("btnGetFiscalizationParameters", "GetFiscalizationParameters", {"edtDate", "edtSessionNumber"});
    EXPECT_TRUE(dialogs.messages.empty());
}

// The questions before the inspector's password goes to the register, for "НИ" (asks only under
// the lock) and "Беларусь" (the warning only); No sends nothing.
TEST_F(FiscalMemoryPageTest, FiscalizationQuestionsDecideWhetherAnythingIsSent)
{
    const auto Y = QMessageBox::Yes;
    const auto N = QMessageBox::No;
    const struct Case {
        const char* name;
        bool taxOfficer;
        bool lock;
        bool enteredIsPassword;
        std::vector<QMessageBox::StandardButton> answers;
        std::vector<const char*> asked;
        bool fiscalized;
    } cases[] = {
        {"no lock asks nothing", true, false, false, {}, {}, true},
        {"lock, warning No", true, true, false, {N}, {"lock"}, false},
        {"lock, warning Yes, NI No", true, true, false, {Y, N}, {"lock", "NI"}, false},
        {"lock, both Yes", true, true, false, {Y, Y}, {"lock", "NI"}, true},
        {"lock, password already entered", true, true, true, {Y}, {"lock"}, true},
        {"Belarus: no lock", false, false, false, {}, {}, true},
        {"Belarus: lock, No", false, true, false, {N}, {"lock"}, false},
        {"Belarus: lock, Yes, no NI question", false, true, false, {Y}, {"lock"}, true},
    };
    // Each case starts fresh: the register's log, the messages and the queued answers, then this
    // case's lock.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->Reset();
        dialogs.messages.clear();
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        Lock(c.lock);
        if (c.taxOfficer) Open<TfmTaxOfficer>(); else Open<TfmBelarus>();
        TDriver& drv = Driver();
        // 30 appears in the ConfirmNI text. When the entered tax password already equals it, the
        // question is skipped, as in "password already entered".
        drv.setPassword(30);
        drv.setEnteredTaxPassword(c.enteredIsPassword ? 30 : 0);
        Click(c.taxOfficer ? "btnFiscalization" : "btnFiscalizationWithLongRNM");
        // The lock warning comes only under the lock, and the ConfirmNI question only on "НИ".
        EXPECT_EQ(Asked(), c.asked);
        for (const auto& m : dialogs.messages) {
            EXPECT_EQ(m.icon, QMessageBox::Warning);
            // No for the fiscalization itself, which cannot be undone; Yes for the password question.
            const bool lockQuestion = m.text.contains(QStringLiteral("нельзя отменить"));
            // The irreversible step defaults to No, the password question to Yes.
            EXPECT_EQ(m.defaultButton, lockQuestion ? QMessageBox::No : QMessageBox::Yes) << m.text.toStdString();
        }
        // A No to any question means no fiscalization call at all.
        EXPECT_EQ(reg->CallsOf(c.taxOfficer ? "Fiscalization" : "FiscalizationWithLongRNM").size(), c.fiscalized ? 1u : 0u);
        // Before the answers only the lock reads reach the register, so the log holds those and at
        // most the fiscalization call.
        EXPECT_EQ(reg->CallsOf("ReadModelParamValue").size() + (c.fiscalized ? 1u : 0u), reg->Calls().size())
            << "nothing but the model's lock is asked before the answers";
        // The ConfirmNI text quotes the driver's password, 30 here, and breaks its lines with CR
        // LF.
        if (!c.asked.empty() && std::string(c.asked.back()) == "NI")
            EXPECT_EQ(dialogs.messages.back().text.toStdString(),
                      "Будет введен пароль налогового инспектора (30)\r\nВ случае ошибки принтер будет заблокирован до "
                      "ввода правильного пароля.\r\nПродолжить?");
    }
}

// Under the lock, with no entered tax password, each of the six table buttons must ask once and
// stop on No.
TEST_F(FiscalMemoryPageTest, EveryTaxOfficerButtonAsksUnderTheLock)
{
    Open<TfmTaxOfficer>();
    for (const char* button : {"btnGetFiscalizationParameters", "btnGetRangeDatesAndSessions", "btnFiscalReportforDatesRange",
                               "btnFiscalReportforSessionRange", "btnInterruptFullReport", "btnOperationalTaxReport"}) {
        SCOPED_TRACE(button);
        reg->Reset();
        Lock(true);
        dialogs.messages.clear();
        // A single No must stop the button with nothing sent but the lock read.
        dialogs.answers = {QMessageBox::No};
        Driver().setPassword(30);
        Driver().setEnteredTaxPassword(0);
        Click(button);
        // Exactly one question: ConfirmNI.
        EXPECT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(reg->CallsOf("ReadModelParamValue").size(), reg->Calls().size());
    }
}

// A bad new password is refused on both fiscal pages before anything but the lock read is sent.
TEST_F(FiscalMemoryPageTest, ABadNewPasswordIsRefusedBeforeAnyCall)
{
    Lock(false);
    const struct {
        QString text;
        const char* message;
    } cases[] = {
        {QString(1025, u'1'), "Некорректное значение в поле \"Новый пароль НИ\""},
        {QStringLiteral("12a"), "\"12a\" не является целым числом"},
    };
    // A password of 1025 digits and the text "12a" are each refused with their own message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (bool taxOfficer : {true, false}) {
            reg->Reset();
            Lock(false);
            dialogs.messages.clear();
            if (taxOfficer) Open<TfmTaxOfficer>(); else Open<TfmBelarus>();
            Find<QLineEdit>("edtNewPasswordTI")->setText(c.text);
            Click(taxOfficer ? "btnFiscalization" : "btnFiscalizationWithLongRNM");
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text.toStdString(), c.message);
            EXPECT_EQ(reg->CallsOf("ReadModelParamValue").size(), reg->Calls().size());
            // The fiscalization outputs stay empty because nothing was sent.
            EXPECT_TRUE(Find<QLineEdit>("edtFreeRegistration")->text().isEmpty());
        }
    }
}

TEST_F(FiscalMemoryPageTest, TheNumberEditsTakeDigitsAndThePeriodOnly)
{
    Open<TfmTaxOfficer>();
    for (const char* name : {"edtNewPasswordTI", "edtRNM", "edtINN"}) {
        auto* edit = Find<QLineEdit>(name);
        edit->clear();
        edit->setFocus();
        // Of "1a2.-3 ", only 1, 2, the period and 3 pass the filter.
        QTest::keyClicks(edit, QStringLiteral("1a2.-3 "));
        EXPECT_EQ(edit->text().toStdString(), "12.3") << name;
    }
}

// The fiscalization row expects a single lock read, because "Беларусь" asks no ConfirmNI question.
TEST_F(FiscalMemoryPageTest, BelarusButtons)
{
    Lock(false);
    Open<TfmBelarus>();
    RunTable({
        {"btnGetLongSerialNumberAndLongRNM",
         [&] { reg->Answer("GetLongSerialNumberAndLongRNM", 0, {{"RNM", u"12345678901234"}, {"SerialNumber", u""}}); },
         {"call GetLongSerialNumberAndLongRNM=0"},
         [&] {
             // A 14-digit RNM is shown as it is; an empty serial number shows "не введен".
             EXPECT_EQ(Text("edtRNM").toStdString(), "12345678901234");
             EXPECT_EQ(Text("edtSerialNumber").toStdString(), "не введен");
         }},
        {"btnSetLongSerialNumber", [&] { SetText("edtSerialNumber", QStringLiteral("00112233445566")); },
         {"set SerialNumber=00112233445566", "call SetLongSerialNumber=0"}, {}},
        {"btnFiscalizationWithLongRNM",
         [&] {
             SetText("edtNewPasswordTI", QStringLiteral("5"));
             SetText("edtRNM", QStringLiteral("12345678901234"));
             SetText("edtINN", QStringLiteral("190000000"));
         },
         {"set ModelParamNumber=40", "call ReadModelParamValue=0", "set NewPasswordTI=5", "set RNM=12345678901234",
          "set INN=190000000", "call FiscalizationWithLongRNM=0"},
         {}},
        {"btnFiscParams", [&] { Find<QSpinBox>("seRegistrationNumber")->setValue(3); },
         {"set RegistrationNumber=3", "call GetFiscalizationParameters=0"}, {}},
    });
    // On "Беларусь" the failures clear the same kinds of fields as on "НИ".
    ExpectClearedOnFailure("btnGetLongSerialNumberAndLongRNM", "GetLongSerialNumberAndLongRNM", {"edtRNM", "edtSerialNumber"});
    ExpectClearedOnFailure("btnFiscalizationWithLongRNM", "FiscalizationWithLongRNM",
                           {"edtFreeRegistration", "edtSessionNumber", "edtDate"});
    ExpectClearedOnFailure("btnFiscParams", "GetFiscalizationParameters", {"edtDate", "edtSessionNumber"});
}

TEST_F(FiscalMemoryPageTest, WriteSerialButtons)
{
    Open<TfmWriteSerial>();
    RunTable({
        {"btnSetSCPassword",
         [&] {
             // "0" is sent as SCPassword 0, and the new password as the number 12345678.
             SetText("edtSCPassword", QStringLiteral("0"));
             SetText("edtNewSCPassword", QStringLiteral("12345678"));
         },
         {"set SCPassword=0", "set NewSCPassword=12345678", "call SetSCPassword=0"}, {}},
        {"btnSetSerialNumber", [&] { SetText("edtSerialNumber", QStringLiteral("0012345678901234")); },
         {"set SerialNumber=0012345678901234", "call SetSerialNumber=0"}, {}},
        {"btnSetPointPosition", [&] { Find<QComboBox>("cbPointPosition")->setCurrentIndex(1); },
         {"set PointPosition=True", "call SetPointPosition=0"}, {}},
    });
    // The serial edit takes at most 16 characters, the length of the number sent above.
    EXPECT_EQ(common::TypingLimit(Find<QLineEdit>("edtSerialNumber")), 16);
    // A password that is no number goes nowhere.
    SetText("edtNewSCPassword", QStringLiteral("x1"));
    Click("btnSetSCPassword");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "\"x1\" не является целым числом");
    // The refused conversion leaves the register with nothing sent.
    EXPECT_TRUE(Taken().empty());
}

// The passwords and the token are shown, never written to the settings.
TEST_F(FiscalMemoryPageTest, SettingsKeepNoPassword)
{
    // Every password edit gets this value, and the saved file must not contain it.
    const QString secret = QStringLiteral("24681357");
    // Everything the settings file holds after the page's controls were saved.
    const auto saved = [&](TPage& p) {
        {
            // Each page class gets its own key, so each page's saved controls stay apart.
            common::RegistryKey key(QStringLiteral("Software/Lorvik/Test/%1").arg(p.metaObject()->className()));
            common::SaveControlParams(QStringLiteral("fm"), &p, key);
        }
        // The braces above end the key before the file is read back.
        QFile file(common::RegistryKey::fileName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    };
    for (int i = 0; i < 3; ++i) {
        if (i == 0) Open<TfmTaxOfficer>();
        if (i == 1) Open<TfmBelarus>();
        if (i == 2) Open<TfmWriteSerial>();
        // Every edit whose name contains "Password" gets the secret: edtNewPasswordTI on the two
        // fiscal pages, and both SC password edits on "Программирование".
        for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
            if (edit->objectName().contains(QStringLiteral("Password"))) edit->setText(secret);
        }
        const QString text = saved(*page);
        EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        // A non-empty file shows that other controls were saved, so a missing secret does not just
        // mean that nothing was written.
        EXPECT_FALSE(text.isEmpty());
    }
}

} // namespace
} // namespace quorbin::testing

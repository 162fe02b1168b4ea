// "Состояние ФН" offscreen: per button the properties set in order, the method, and what the memo
// shows; the confirmation before closing the fiscal mode; the memo saved as a file.
#include "PageFixture.h"
#include "fmuFN.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Converts the UTF-8 literals so the Cyrillic expectations compare as QString.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

class FNStatusPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Each test starts on a freshly opened status page.
        Open<TfmFN>();
    }
    QPlainTextEdit* MemoEdit() { return Find<QPlainTextEdit>("Memo"); }
    QString Memo() { return MemoEdit()->toPlainText(); }
    void SetEdit(const char* name, const char* text) { Find<QLineEdit>(name)->setText(QString::fromUtf8(text)); }
};

TEST_F(FNStatusPageTest, Buttons)
{
    // DocumentNumber -1 is expected back as 4294967295, the same 32 bits read unsigned.
    reg->Answer("FNGetStatus", 0, {{"FNLifeState", 3}, {"SerialNumber", FromUtf8("9999078900012345")}, {"DocumentNumber", -1}});
    reg->Answer("FNGetSerial", 0, {{"SerialNumber", FromUtf8("9999078900012346")}});
    reg->Answer("FNGetVersion", 0, {{"FNSoftVersion", FromUtf8("fn 2")}, {"FNSoftType", 1}});
    reg->Answer("FNGetExpirationTime", 0, {{"FreeRegistration", 29}, {"RegistrationNumber", 1}});
    reg->Answer("FNReadFiscalBarcode", 0, {{"BarCode", FromUtf8("t=20261213T1405&s=0.00")}});
    // FiscalSign -5 shows as 4294967291, which is 2^32 - 5.
    reg->Answer("FNFindDocument", 0, {{"DocumentType", 2}, {"SessionNumber", 4}, {"FiscalSign", -5}});
    reg->Answer("FNGetCurrentSessionParams", 0, {{"SessionNumber", 4}, {"FNSessionState", 1}, {"ReceiptNumber", 3}});
    reg->Answer("FNBuildCalculationStateReport", 0, {{"DocumentNumber", 9}, {"DocumentCount", 2}});
    // With the marking fill at -1, the memo is expected to hold exactly two lines.
    reg->Answer("FNGetFreeMemoryResource", 0, {{"FN5YearResource", 100}, {"FN30DayResource", 50}, {"FNMarkingFillPercentage", -1}});
    // Used by the commands whose answer is shown nowhere: the handler clears the memo, and it
    // stays empty.
    auto nothing = [&] { EXPECT_TRUE(Memo().isEmpty()); };
    // Each row gives a button, an optional setup, the property sets and the call with its result
    // expected in that order, and a check of the memo.
    RunTable({
        {"btnFNGetStatus", {}, {"call FNGetStatus=0"},
         [&] {
             // Life state 3 shows in hex and decimal and marks the fiscal mode as open; the
             // virtual register's 1 shows it as not open.
             EXPECT_TRUE(Memo().contains(U(" Состояние фазы жизни    : 03h, 3\n")));
             EXPECT_TRUE(Memo().contains(U("   Открыт фискальный режим: [да]")));
             EXPECT_TRUE(Memo().endsWith(U(" Номер последнего ФД     : 4294967295")));
         }},
        {"btnFNGetSerial", {}, {"call FNGetSerial=0"},
         [&] { EXPECT_EQ(Memo(), U(" Номер ФН                : 9999078900012346")); }},
        {"btnFNGetExpirationTime", {}, {"call FNGetExpirationTime=0"},
         [&] { EXPECT_TRUE(Memo().contains(U(" Кол-во оставшихся отчетов о перерегистрации: 29"))); }},
        {"btnFNGetVersion", {}, {"call FNGetVersion=0"},
         [&] { EXPECT_TRUE(Memo().endsWith(U(" Тип ПО ФН               : 01h, Серийная версия"))); }},
        {"btnFNReadFiscalBarcode", [&] { SetEdit("edtDocumentNumber", "5"); },
         {"set DocumentNumber=5", "call FNReadFiscalBarcode=0"},
         [&] { EXPECT_EQ(Memo(), U("t=20261213T1405&s=0.00")); }},
        {"btnFNResetState", [&] { SetEdit("edtRequestType", "22"); }, {"set RequestType=22", "call FNResetState=0"}, nothing},
        {"btnFNCancelDocument", {}, {"call FNCancelDocument=0"}, nothing},
        {"btnFNFindDocument", {}, {"set DocumentNumber=5", "call FNFindDocument=0"},
         [&] {
             // Document type 2 is expected with the name of the shift-opening report. This row
             // sets no edit yet expects DocumentNumber=5, because the value is left from the
             // barcode row, so the rows depend on their order.
             EXPECT_TRUE(Memo().startsWith(U(" Тип фиск. документа     : 2, Отчет об открытии смены")));
             EXPECT_TRUE(Memo().contains(U(" Фискальный признак      : 4294967291")));
             EXPECT_TRUE(Memo().endsWith(U(" Номер смены             : 4")));
         }},
        {"btnOpenSession", {}, {"call OpenSession=0"}, nothing},
        {"btnFNBeginOpenSession", {}, {"call FNBeginOpenSession=0"}, nothing},
        {"btnFNBeginCloseSession", {}, {"call FNBeginCloseSession=0"}, nothing},
        {"btnCloseSession", {}, {"call PrintReportWithCleaning=0"}, nothing},
        {"btnFNGetCurrentSessionParams", {}, {"call FNGetCurrentSessionParams=0"},
         [&] {
             EXPECT_EQ(Memo(), U(" Номер смены             : 4\n Состояние смены         : 1\n"
                                 " Номер чека              : 3"));
         }},
        {"btnFNBeginCloseFiscalMode", {}, {"call FNBeginCloseFiscalMode=0"}, nothing},
        {"btnFNBeginCalculationStateReport", {}, {"call FNBeginCalculationStateReport=0"}, nothing},
        {"btnFNBuildCalculationStateReport", {}, {"call FNBuildCalculationStateReport=0"},
         [&] { EXPECT_TRUE(Memo().contains(U(" Кол-во неподтвержденных документов: 2"))); }},
        {"btnFNGetFreeMemoryResource", {}, {"call FNGetFreeMemoryResource=0"},
         [&] { EXPECT_EQ(Memo().count(u'\n'), 1); }},
    });
}

TEST_F(FNStatusPageTest, CloseFiscalModeAsksFirst)
{
    MemoEdit()->setPlainText(QStringLiteral("kept"));
    // The driver is made before the journal is cleared, so Taken() then holds only what the clicks
    // send.
    Driver();
    journal->clear();
    // The queued answer cancels the confirmation that the click raises.
    dialogs.answers.push_back(QMessageBox::Cancel);
    Click("btnFNCloseFiscalMode");
    // A cancel sends nothing and leaves the memo as it was.
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(Memo(), QStringLiteral("kept"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, U("Закрытие фискального режима?"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // Enter does not close the fiscal mode.
    EXPECT_EQ(dialogs.messages[0].defaultButton, QMessageBox::Cancel);
    EXPECT_EQ(dialogs.messages[0].text, U("Вы уверены, что хотите произвести закрытие фискального режима?\n"
                                          "Данное действие необратимо."));

    // Once Ok is queued, the same click sends the call, and FiscalSign -1 shows as 4294967295.
    reg->Answer("FNCloseFiscalMode", 0, {{"DocumentNumber", 12}, {"FiscalSign", -1}});
    dialogs.answers.push_back(QMessageBox::Ok);
    Click("btnFNCloseFiscalMode");
    EXPECT_EQ(Taken(), std::vector<std::string>{"call FNCloseFiscalMode=0"});
    EXPECT_EQ(Memo(), U(" Номер ФД                : 12\n Фискальный признак      : 4294967295"));
}

// Counters sync keeps the memo and shows nothing, whatever the result; a failed resource query
// shows no lines; a failed check leaves the cleared memo.
TEST_F(FNStatusPageTest, UncheckedCallsAndFailures)
{
    MemoEdit()->setPlainText(QStringLiteral("kept"));
    reg->Codes("FNCountersSync", {0x34});
    Click("btnFNCountersSync");
    // The counters sync failed with 0x34, yet the memo keeps its text.
    EXPECT_EQ(Memo(), QStringLiteral("kept"));
    reg->Codes("FNGetFreeMemoryResource", {0x34});
    Click("btnFNGetFreeMemoryResource");
    // A failed resource query still clears the memo and adds no line.
    EXPECT_TRUE(Memo().isEmpty());
    MemoEdit()->setPlainText(QStringLiteral("old"));
    reg->Codes("FNGetStatus", {2});
    Click("btnFNGetStatus");
    EXPECT_TRUE(Memo().isEmpty());
    // Each of the three failing calls reached the driver.
    EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{"FNCountersSync", "FNGetFreeMemoryResource", "FNGetStatus"}));
    // None of the failures raised a message box.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FNStatusPageTest, ANonNumericDocumentNumberSendsNothing)
{
    SetEdit("edtDocumentNumber", "x");
    Click("btnFNFindDocument");
    // A document number that is no integer stops the handler before any property is set or call
    // made.
    EXPECT_TRUE(reg->Calls().empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(U("не является целым числом")));
}

TEST_F(FNStatusPageTest, SaveWritesWindows1251WithCrLf)
{
    QTemporaryDir dir;
    MemoEdit()->setPlainText(U(" Номер ФН: 1\n Да"));
    // The name is given without an extension, and the file appears with ".txt" added.
    dialogs.fileNames.push_back(dir.filePath(QStringLiteral("status")));
    Click("btnSave");
    QFile file(dir.filePath(QStringLiteral("status.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected bytes end in CR LF, although the memo's text has no final line break.
    EXPECT_EQ(file.readAll(), QByteArray(" \xCD\xEE\xEC\xE5\xF0 \xD4\xCD: 1\r\n \xC4\xE0\r\n"));
    // Saving leaves the memo's text unchanged.
    EXPECT_EQ(Memo(), U(" Номер ФН: 1\n Да"));
    // Saving makes no driver call.
    EXPECT_TRUE(reg->Calls().empty());
}

// The virtual register: a fresh storage is set up but not in fiscal mode.
TEST_F(FNStatusPageTest, StatusOfTheVirtualRegister)
{
    UseVirtualRegister();
    FreeDriver();
    Click("btnFNGetStatus");
    // The virtual register answers the status query with code 0.
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_TRUE(Memo().contains(U(" Состояние фазы жизни    : 01h, 1")));
    // Life state 1 shows the fiscal mode as not open.
    EXPECT_TRUE(Memo().contains(U("   Открыт фискальный режим: [нет]")));
    Click("btnFNGetFreeMemoryResource");
    EXPECT_EQ(Memo().count(u'\n'), 1); // no marking notices kept
}

} // namespace
} // namespace quorbin::testing

// The service pages offscreen against a scripted register: per button the properties set in order
// and the method called; the SD-card write refusing a second start; the firmware status polling;
// the authorization key's handling; and the receipt database over the virtual register.
#include "DriverServices.h"
#include "ControlParams.h"
#include "PageFixture.h"
#include "TempFolder.h"
#include "Registry.h"
#include "SDCardWrite.h"
#include "VirtualSale.h"
#include "fmuAuthKey.h"
#include "fmuDB.h"
#include "fmuDBSession.h"
#include "fmuFirmwareUpdate.h"
#include "fmuLoader.h"
#include "fmuReboot.h"
#include "fmuSDCard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

// Turns a UTF-8 literal into QString for the Cyrillic expectations.
QString U(const char* text) { return QString::fromUtf8(text); }

class ServicePageTest : public PageTest {
protected:
    // Text of a named line edit on the open page.
    QString Text(const char* edit) { return Find<QLineEdit>(edit)->text(); }
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }
    // Temporary folder for the files the tests write.
    lorvik::testing::TempFolder dir;
};

TEST_F(ServicePageTest, ReceiptDatabaseButtons)
{
    // First in the C locale, then in Russian below.
    const ScopedLocale c(QLocale::c());
    Open<TfmDB>();
    Find<QLineEdit>("edtDocumentNumber")->setText("17");
    Find<QLineEdit>("edtSerialNumber")->setText("9999078900012345");
    // The find's answer fills every field the page shows; Time 0.25 is a quarter of a day.
    reg->Answer("DBFindDocument", 0,
                {{"FiscalSignAsString", FromUtf8("3522309137")}, {"Date", vontel::DateFromParts(2024, 2, 1)},
                 {"Time", vontel::Date{0.25}}, {"SessionNumber", 4}, {"Summ1", vontel::Currency{123456780}},
                 {"StringForPrinting", FromUtf8("Хлеб\nИТОГ 123.45")}});
    // -40 is a nonzero code, so the print button leaves every field empty.
    reg->Codes("DBPrintDocument", {-40});
    // Both buttons set the same three properties in this order; the path edit is empty here.
    const std::vector<std::string> query = {"set DocumentNumber=17", "set DBFilePath=", "set SerialNumber=9999078900012345"};
    // Builds the expected journal for one button: the query entries followed by that button's
    // call.
    auto with = [&](const char* call) {
        auto out = query;
        out.push_back(call);
        return out;
    };
    RunTable({
        {"btnFindDocument", {}, with("call DBFindDocument=0"),
         [&] {
             EXPECT_EQ(Text("edtFiscalSign"), "3522309137");
             // 1 Feb 2024 plus a quarter of a day, in the C locale's format.
             EXPECT_EQ(Text("edtDateTime"), "1 Feb 2024 06:00:00");
             EXPECT_EQ(Text("edtSessionNumber"), "4");
             // Currency{123456780} rounds to two places: 12345.68.
             EXPECT_EQ(Text("edtSumm"), "12345.68");
             EXPECT_EQ(Memo(), U("Хлеб\nИТОГ 123.45"));
         }},
        // Not found: the fields are emptied first and stay empty.
        {"btnPrintDocument", {}, with("call DBPrintDocument=-40"),
         [&] {
             EXPECT_TRUE(Text("edtFiscalSign").isEmpty());
             EXPECT_TRUE(Memo().isEmpty());
         }},
    });
    // In Russian: the decimal comma beside the other pages, no grouping, the time with seconds.
    {
        ScopedLocale russian(QLocale(QLocale::Russian, QLocale::Russia));
        reg->Reset();
        reg->Answer("DBFindDocument", 0,
                    {{"Date", vontel::DateFromParts(2024, 2, 1)}, {"Time", vontel::DateFromParts(1899, 12, 30, 6, 0, 5)},
                     {"Summ1", vontel::Currency{123456780}}});
        Click("btnFindDocument");
        // The Russian format, with dots in the date and the seconds kept.
        EXPECT_EQ(Text("edtDateTime"), "01.02.2024 06:00:05");
        EXPECT_EQ(Text("edtSumm"), "12345,68");
        // The journal entries from this click are dropped, so the check below sees only what the
        // next click records.
        journal->clear();
    }
    // A number that is not one stops before any call.
    Find<QLineEdit>("edtDocumentNumber")->setText("1a");
    Click("btnFindDocument");
    // The parse failure comes before any property is set, so the journal stays empty.
    EXPECT_TRUE(Taken().empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The error message names the text that failed to parse.
    EXPECT_TRUE(dialogs.messages[0].text.contains("1a"));
}

TEST_F(ServicePageTest, ShiftWithoutDocumentsAndItsTotals)
{
    Open<TfmDBSession>();
    Find<QLineEdit>("edtSessionNumber")->setText("3");
    // The shift has no documents: the first print step returns the end code.
    reg->Codes("DBPrintNextDocument", {-41});
    Click("btnPrintSession");
    // The query entries, the open call, one print step and ClearResult for the end code; there is
    // no FinishDocument because nothing was printed.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"set SessionNumber=3", "set DBFilePath=", "set SerialNumber=",
                                                 "call DBQueryDocumentsInSession=0", "call DBPrintNextDocument=-41",
                                                 "call ClearResult=0"}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, U("Нет найденных документов"));
    dialogs.messages.clear();

    // One type-5 document: it is counted, so there is no "no documents" message, but it gives no
    // lines for the memo.
    reg->Answer("DBGetNextDocument", 0, {{"DBDocType", 5}});
    reg->Codes("DBGetNextDocument", {-41});
    Click("btnSessionTotals");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(Memo().isEmpty());
    // The loop disables btnStop again once the handler ends.
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    // A failing query ends the handler with its code.
    reg->Codes("DBQueryDocumentsInSession", {-1});
    // Drains the journal so that the last entry checked below belongs to this click.
    Taken();
    Click("btnSessionTotals");
    EXPECT_EQ(Taken().back(), "call DBQueryDocumentsInSession=-1");
    // The failed query shows only as its code, with no "no documents" message.
    EXPECT_TRUE(dialogs.messages.empty());
}

// Clicks both upload buttons again while the second block is being sent.
class ClickDuringWrite : public vontel::MemoryJournal {
public:
    // Records the call as usual. On the second LoadBlockOnSDCard it notes whether either button
    // was enabled, then clicks both.
    void OnCall(vontel::MethodId id, vontel::Integer result) override
    {
        MemoryJournal::OnCall(id, result);
        if (id == vontel::MethodId::LoadBlockOnSDCard && ++blocks == 2)
            for (QAbstractButton* b : buttons) {
                enabledDuringWrite = enabledDuringWrite || b->isEnabled();
                b->click();
            }
    }
    // LoadBlockOnSDCard calls seen so far.
    int blocks = 0;
    // Set if either upload button was enabled at the second block.
    bool enabledDuringWrite = false;
    // The page's two upload buttons, clicked during the write.
    std::vector<QAbstractButton*> buttons;
};

TEST_F(ServicePageTest, ASecondUploadDuringAWriteIsRefused)
{
    Open<TfmSDCard>();
    auto clicker = std::make_shared<ClickDuringWrite>();
    clicker->buttons = {Find<QAbstractButton>("btnLoadLoader"), Find<QAbstractButton>("btnLoadFirmware")};
    journal = clicker;
    UseScriptedRegister();
    FreeDriver();
    const std::string file = dir / "loader.bin";
    // Exactly 0x7000 bytes: 224 blocks and no empty block.
    std::ofstream(file, std::ios::binary) << std::string(0x7000, 'L');
    // Two names are queued, so a second write, if one started, would take the second.
    dialogs.fileNames = {QString::fromStdString(file), QString::fromStdString(file)};
    Click("btnLoadLoader");
    // Both buttons were disabled while the loop ran.
    EXPECT_FALSE(clicker->enabledDuringWrite);
    // The second file name was never asked for: no second write started.
    EXPECT_EQ(dialogs.fileNames.size(), 1u);
    const auto calls = reg->CallsOf("LoadBlockOnSDCard");
    // Only the first write's 224 blocks, numbered 0 to 223.
    ASSERT_EQ(calls.size(), 224u);
    for (std::size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(std::get<vontel::Integer>(*calls[i].Input("BlockNumber")), static_cast<vontel::Integer>(i));
    EXPECT_TRUE(Find<QLabel>("lblSuccess")->isVisible());
    // The label shows the last block's 100 percent.
    EXPECT_EQ(Find<QLabel>("lblProgress")->text(), U("Загрузка: 100%"));
    // The button is enabled again once the loop has ended.
    EXPECT_TRUE(Find<QAbstractButton>("btnLoadLoader")->isEnabled());
    EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
}

// A firmware shorter than its minimum, a file past the bound (read no further than one byte past
// it) and a pipe nobody writes (never waited on) are refused before the first block.
TEST_F(ServicePageTest, AFileOfAWrongSizeOrNoFileAtAllIsRefusedBeforeAnyBlock)
{
    Open<TfmSDCard>();
    const std::string shortFile = dir / "firmware.bin";
    std::ofstream(shortFile, std::ios::binary) << std::string(0x77FFF, 'F');
    const std::string hugeFile = dir / "huge.bin";
    std::ofstream(hugeFile, std::ios::binary).put('F');
    // One byte past the bound, so the read stops there and the plan refuses the size.
    std::filesystem::resize_file(hugeFile, kSDMaxFileSize + 1);
    const std::string fifo = dir / "fifo.bin";
    // This case expects the reader's "not a regular file" message rather than a size error.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const std::string& file;
        QString message;
    } cases[] = {
        {shortFile, QStringLiteral("Invalid file size")},
        {hugeFile, QStringLiteral("Invalid file size")},
        {fifo, U("Не удается открыть файл \"") + QString::fromStdString(fifo) + U("\". Это не обычный файл")},
    };
    // Each case is one click on the firmware button, with that file returned by the dialog.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.messages.clear();
        dialogs.fileNames = {QString::fromStdString(c.file)};
        Click("btnLoadFirmware");
        // No block reaches the driver for any refused file.
        EXPECT_TRUE(reg->CallsOf("LoadBlockOnSDCard").empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_FALSE(Find<QLabel>("lblSuccess")->isVisible());
        // The bar has not moved for a file refused.
        EXPECT_EQ(Find<QProgressBar>("ProgressBar")->value(), 0);
        // WriteFile set 0% before reading the file, and the refusal came before onStart could move
        // the bar to 1.
        EXPECT_EQ(Find<QLabel>("lblProgress")->text(), QString::fromUtf8("Загрузка: 0%"));
    }
}

TEST_F(ServicePageTest, LoaderRebootAndKeyButtons)
{
    // The loader version comes back as an output of the call.
    reg->Answer("ReadLoaderVersion", 0, {{"LoaderVersion", FromUtf8("1.0.7")}});
    Open<TfmLoader>();
    // One call, no properties set, and the version shown in the edit.
    RunTable({{"btnReadLoaderVersion", {}, {"call ReadLoaderVersion=0"}, [&] { EXPECT_EQ(Text("edtLoaderVersion"), "1.0.7"); }}});
    Open<TfmReboot>();
    // The reboot sets nothing and shows nothing; the table checks only the call.
    RunTable({{"btnRebootKKT", {}, {"call RebootKKT=0"}, {}}});

    Open<TfmAuthKey>();
    auto* key = Find<QLineEdit>("edtAuthKey");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    // The key edit is left out of the saved control values.
    EXPECT_TRUE(common::IsExcludedFromPersistence(key));
    const QString secret = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    // The first write returns 0x5E, journaled as 94, and the second returns 0.
    reg->Codes("WriteAuthKey", {0x5E, 0});
    // A failed write keeps the key in the edit, so the second row needs no setup. Every write,
    // failed or not, still sets AuthKey back to empty in the driver afterwards.
    RunTable({
        {"btnWriteAuthKey", [&] { key->setText(secret); }, {"set AuthKey=" + secret.toStdString(), "call WriteAuthKey=94", "set AuthKey="},
         [&] { EXPECT_EQ(key->text(), secret); }},
        {"btnWriteAuthKey", {}, {"set AuthKey=" + secret.toStdString(), "call WriteAuthKey=0", "set AuthKey="},
         [&] { EXPECT_TRUE(key->text().isEmpty()); }},
        {"btnRewriteAuthKey", [&] { key->setText(secret); }, {"set AuthKey=" + secret.toStdString(), "call RewriteAuthKey=0", "set AuthKey="},
         [&] { EXPECT_TRUE(key->text().isEmpty()); }},
        {"btnResetAuthKey", {}, {"call ResetAuthKey=0"}, {}},
    });
}

TEST_F(ServicePageTest, FirmwarePollingStopsAtTheFirstStatusOtherThan1)
{
    auto& page = Open<TfmFirmwareUpdate>();
    auto* timer = page.findChild<QTimer*>("tmrStatus");
    ASSERT_NE(timer, nullptr);
    // The timer waits for the start button.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 300);
    Find<QComboBox>("cbUpdateMethod")->setCurrentIndex(1);
    Find<QLineEdit>("edtFileName")->setText(QString::fromStdString(dir / "missing.bin"));
    // The start fails, and polling starts all the same; no update runs, so the status is not 1.
    reg->Codes("UpdateFirmware", {-1});
    Click("btnStartUpdate");
    // The start's failure is not checked: the properties and the call are journaled, and polling
    // begins anyway.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"set UpdateFirmwareMethod=1", "set FileName=" + (dir / "missing.bin"),
                                                 "call UpdateFirmware=-1"}));
    EXPECT_TRUE(timer->isActive());
    page.PollStatus();
    EXPECT_FALSE(timer->isActive());
    // No update ran, so the status is 0 with an empty message, which stops the timer at the first
    // poll.
    EXPECT_EQ(Text("edtStatus"), "0, ");

    // Statuses 1, 1, 3.
    Click("btnStartUpdate");
    // The status is set directly on the driver; 3 is the first value that stops the timer.
    for (int status : {1, 1, 3}) {
        Driver().setUpdateFirmwareStatus(status);
        Driver().setUpdateFirmwareStatusMessage(FromUtf8("шаг"));
        page.PollStatus();
        EXPECT_EQ(Text("edtStatus"), QString::number(status) + U(", шаг"));
        EXPECT_EQ(timer->isActive(), status == 1);
    }
}

TEST_F(ServicePageTest, AnUpdateThroughTheDriverEndsWithAFinalStatus)
{
    // A 50 ms update lets the test reach the final status quickly; 1500 ms is set back at the end.
    vontel::DriverServices::SetFirmwareUpdateTime(std::chrono::milliseconds(50));
    UseVirtualRegister();
    auto& page = Open<TfmFirmwareUpdate>();
    auto* timer = page.findChild<QTimer*>("tmrStatus");
    const std::string file = dir / "upd_app.bin";
    std::ofstream(file, std::ios::binary) << std::string(4096, 'U');
    Find<QLineEdit>("edtFileName")->setText(QString::fromStdString(file));
    Click("btnStartUpdate");
    EXPECT_EQ(Driver().ResultCode(), 0);
    page.PollStatus();
    // The first poll right after the start sees the running status 1.
    EXPECT_EQ(Text("edtStatus"), U("1, Идет обновление прошивки"));
    // The timer keeps ticking through the event loop until the driver reports a status other than
    // 1, waiting at most five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    EXPECT_EQ(Text("edtStatus"), U("2, Прошивка обновлена"));
    vontel::DriverServices::SetFirmwareUpdateTime(std::chrono::milliseconds(1500));
}

TEST_F(ServicePageTest, ADocumentClosedOnTheVirtualRegisterIsFoundInTheDatabase)
{
    ::setenv("LORVIK_RECEIPT_DB", (dir / "receipts").c_str(), 1);
    // The sum is checked with the Russian decimal comma.
    const ScopedLocale russian(QLocale(QLocale::Russian, QLocale::Russia));
    UseVirtualRegister();
    TDriver& drv = Driver();
    SellOnVirtualRegister(drv, "Молоко", 50000, 2);
    const vontel::Integer number = drv.DocumentNumber();
    Open<TfmDB>();
    Find<QLineEdit>("edtDocumentNumber")->setText(QString::number(number));
    Click("btnFindDocument");
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_EQ(Text("edtSumm"), "10,00");
    EXPECT_EQ(Text("edtSessionNumber"), "1");
    EXPECT_FALSE(Text("edtFiscalSign").isEmpty());
    EXPECT_TRUE(Memo().contains(U("Молоко")));
    Open<TfmDBSession>();
    Click("btnSessionTotals");
    // The totals memo opens with the shift and document line of the receipt just sold.
    EXPECT_TRUE(Memo().startsWith(U("СМЕНА 1/ФД ") + QString::number(number))) << Memo().toStdString();
    // The receipt's type line carries the type 1 text.
    EXPECT_TRUE(Memo().contains(U("КАССОВЫЙ ЧЕК/ПРИХОД")));
    ::unsetenv("LORVIK_RECEIPT_DB");
}

// A technician's first try with the defaults: shift 1's tape prints, and a receipt's text is its
// own, without the receipts cancelled before it.
TEST_F(ServicePageTest, TheDefaultsWorkOnTheVirtualRegister)
{
    ::setenv("LORVIK_RECEIPT_DB", (dir / "receipts").c_str(), 1);
    UseVirtualRegister();
    TDriver& drv = Driver();
    // The shift is opened before the cancelled receipts.
    drv.FNOpenSession();
    for (const char* cancelled : {"Отменённый 1", "Отменённый 2"}) {
        drv.setCheckType(1);
        drv.setQuantity(1);
        drv.setPrice(10000);
        drv.setSumm1(0);
        drv.setDepartment(1);
        drv.setStringForPrinting(FromUtf8(cancelled));
        ASSERT_EQ(drv.FNOperation(), 0);
        // Each cancelled receipt must return 0 on both the operation and the cancel, so the setup
        // itself is checked.
        ASSERT_EQ(drv.CancelCheck(), 0);
    }
    SellOnVirtualRegister(drv, "Хлеб", 30000, 1);
    const vontel::Integer number = drv.DocumentNumber();

    Open<TfmDB>();
    Find<QLineEdit>("edtDocumentNumber")->setText(QString::number(number));
    Click("btnFindDocument");
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_TRUE(Memo().contains(U("Хлеб"))) << Memo().toStdString();
    EXPECT_FALSE(Memo().contains(U("Отменённый"))) << Memo().toStdString();

    Open<TfmDBSession>();
    // The virtual device is opened directly to count what it has printed.
    const auto device = emu::OpenVirtualRegister("COM1");
    // The count before the click, so any growth checked below comes from the tape.
    const std::size_t before = device->transient().printed.size();
    Click("btnPrintSession");
    EXPECT_EQ(Driver().ResultCode(), 0) << vontel::ToUtf8(Driver().ResultCodeDescription());
    EXPECT_TRUE(dialogs.messages.empty());
    const auto& tape = device->transient().printed;
    EXPECT_GT(tape.size(), before);
    ::unsetenv("LORVIK_RECEIPT_DB");
}

// The edit's limit of 100 is for typing: a file chosen with "..." in a deep folder reaches the
// driver whole, and typing still stops at the limit.
TEST_F(ServicePageTest, AFirmwareFileChosenInADeepFolderReachesTheDriverWhole)
{
    Open<TfmFirmwareUpdate>();
    // 14 + 103 + 8 = 125 characters, past the edit's typing limit of 100.
    const QString deep = QStringLiteral("/srv/firmware/") + QString(103, u'd') + QStringLiteral("/upd.bin");
    ASSERT_EQ(deep.size(), 125);
    dialogs.fileNames = {deep};
    Click("btnSelectFile");
    auto* edit = Find<QLineEdit>("edtFileName");
    EXPECT_EQ(edit->text(), deep);
    // The driver exists and the journal is drained before the click, so only the start's three
    // entries are compared.
    Driver();
    Taken();
    Click("btnStartUpdate");
    // The full 125-character path reaches FileName.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"set UpdateFirmwareMethod=0", "set FileName=" + deep.toStdString(),
                                                 "call UpdateFirmware=0"}));
    edit->clear();
    QTest::keyClicks(edit, QString(120, u'x'));
    EXPECT_EQ(edit->text().size(), 100);
}

} // namespace
} // namespace quorbin::testing

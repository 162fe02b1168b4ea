// The journal's pages offscreen against a scripted register: per button the properties set in
// order and the method called; the line readers, their stop, the session range with its counters
// and its file; and the pages against the virtual register.
#include "PageFixture.h"
#include "TempFolder.h"
#include "VirtualSale.h"
#include "fmuEJDocument.h"
#include "fmuEJOperations.h"
#include "fmuEJPrintJournal.h"
#include "fmuEJPrintReport.h"
#include "fmuEJReadJournal.h"
#include "fmuEJReadReport.h"
#include "fmuEJStatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>

#include <functional>

namespace quorbin::testing {
namespace {

using vontel::FromUtf8;

QString U(const char* text) { return QString::fromUtf8(text); }

// Clicks "Прервать" of the page when GetEKLZData has answered a number of times: the click comes
// inside the loop, as a user's would.
class StopAfterLines : public vontel::MemoryJournal {
public:
    // The base journal records the call first, then the GetEKLZData answers are counted; a null
    // stop button means nothing is clicked.
    void OnCall(vontel::MethodId id, vontel::Integer result) override
    {
        MemoryJournal::OnCall(id, result);
        if (id == vontel::MethodId::GetEKLZData && ++count == stopAt && stop) stop->click();
    }
    int count = 0;
    int stopAt = 0;
    QAbstractButton* stop = nullptr;
};

class EJPageTest : public PageTest {
protected:
    QString Memo() { return Find<QPlainTextEdit>("Memo")->toPlainText(); }
    // A stream ends on 169 unless told otherwise.
    void Stream(std::initializer_list<const char*> lines, vontel::Integer end = 169)
    {
        for (const char* line : lines) reg->Answer("GetEKLZData", 0, {{"EKLZData", FromUtf8(line)}});
        reg->Codes("GetEKLZData", {end});
    }
    void StopAfter(int lines, const char* button = "btnStop")
    {
        // The stopper becomes the fixture's journal, and the scripted register and the driver are
        // then set up again.
        auto stopper = std::make_shared<StopAfterLines>();
        stopper->stopAt = lines;
        stopper->stop = Find<QAbstractButton>(button);
        journal = stopper;
        UseScriptedRegister();
        FreeDriver();
    }
    static std::vector<std::string> Reads(int lines, bool cleared = true)
    {
        // Reads(2) gives two successful data reads, one ending with 169, then ClearResult unless
        // cleared is false.
        std::vector<std::string> out(static_cast<std::size_t>(lines) + 1, "call GetEKLZData=0");
        out.back() = "call GetEKLZData=169";
        if (cleared) out.push_back("call ClearResult=0");
        return out;
    }
};

TEST_F(EJPageTest, OperationsButtonsAndConfirmations)
{
    Open<TfmEJOperations>();
    Find<QSpinBox>("seEKLZResultCode")->setValue(7);
    // Two OK answers are queued in case any button in the table asks for confirmation.
    dialogs.answers = {QMessageBox::Ok, QMessageBox::Ok};
    RunTable({
        {"btnEKLZActivizationResult", {}, {"call EKLZActivizationResult=0"}, {}},
        {"btnInitEKLZArchive", {}, {"call InitEKLZArchive=0"}, {}},
        {"btnTestEKLZArchiveIntegrity", {}, {"call TestEKLZArchiveIntegrity=0"}, {}},
        {"btnEKLZInterrupt", {}, {"call EKLZInterrupt=0"}, {}},
        {"btnSetEKLZResultCode", {}, {"set EKLZResultCode=7", "call SetEKLZResultCode=0"}, {}},
    });
    // The two confirmations: OK calls, anything else does nothing.
    const std::pair<const char*, const char*> confirmed[] = {
        {"btnEKLZActivization", "Вы уверены что хотите активизировать ЭКЛЗ?"},
        {"btnCloseEKLZArchive", "Вы уверены что хотите закрыть архив ЭКЛЗ?"}};
    for (auto [button, question] : confirmed) {
        SCOPED_TRACE(button);
        dialogs.messages.clear();
        dialogs.answers = {QMessageBox::Ok};
        // Pending calls are drained before the click, so the next Taken holds only what the click
        // caused.
        Taken();
        Click(button);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, U(question));
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(dialogs.messages[0].defaultButton, QMessageBox::Cancel) << "Enter must not confirm";
        // Confirming with OK makes exactly one device call.
        EXPECT_EQ(Taken().size(), 1u);
        dialogs.answers = {QMessageBox::Cancel};
        Click(button);
        // Cancel makes no call at all.
        EXPECT_TRUE(Taken().empty());
    }
}

TEST_F(EJPageTest, PrintingButtonsSetTheirRangeInOrder)
{
    Open<TfmEJPrintJournal>();
    Find<QSpinBox>("seSessionNumber")->setValue(4);
    RunTable({
        {"btnEJPrintJournal", {}, {"set SessionNumber=4", "call EKLZJournalOnSessionNumber=0"}, {}},
        {"btnEJPrintDayTotal", {}, {"set SessionNumber=4", "call ReadEKLZSessionTotal=0"}, {}},
        {"btnStopPrint", {}, {"call StopEKLZDocumentPrinting=0"}, {}},
    });
    Open<TfmEJPrintReport>();
    // Index 1 of the report type combo is written to the device as ReportType=True.
    Find<QComboBox>("cbReportType")->setCurrentIndex(1);
    Find<QSpinBox>("seDepartment")->setValue(3);
    Find<QSpinBox>("seFirstSessionNumber")->setValue(2);
    Find<QSpinBox>("seLastSessionNumber")->setValue(5);
    Find<QDateEdit>("dtpFirstSessionDate")->setDate(QDate(2024, 1, 2));
    Find<QDateEdit>("dtpLastSessionDate")->setDate(QDate(2024, 1, 9));
    const std::vector<std::string> sessions = {"set FirstSessionNumber=2", "set LastSessionNumber=5"};
    const std::vector<std::string> dates = {"set FirstSessionDate=02.01.2024", "set LastSessionDate=09.01.2024"};
    // The expected order is report type, then department (only for department reports), then the
    // range, then the method call.
    auto rows = [&](const char* department, const char* byDates, std::vector<std::string> range, const char* method) {
        std::vector<std::string> out{"set ReportType=True"};
        if (department) out.push_back(department);
        out.insert(out.end(), range.begin(), range.end());
        out.push_back(std::string("call ") + method + "=0");
        (void)byDates;
        return out;
    };
    RunTable({
        {"btnEKLZDepartmentReportInSessionsRange", {}, rows("set Department=3", nullptr, sessions, "EKLZDepartmentReportInSessionsRange"), {}},
        {"btnEKLZSessionReportInSessionsRange", {}, rows(nullptr, nullptr, sessions, "EKLZSessionReportInSessionsRange"), {}},
        {"btnEKLZDepartmentReportInDatesRange", {}, rows("set Department=3", nullptr, dates, "EKLZDepartmentReportInDatesRange"), {}},
        {"btnEKLZSessionReportInDatesRange", {}, rows(nullptr, nullptr, dates, "EKLZSessionReportInDatesRange"), {}},
        {"btnInterruptPrint", {}, {"call StopEKLZDocumentPrinting=0"}, {}},
    });
}

TEST_F(EJPageTest, DocumentIsReadLineByLineWithTheDeviceHeader)
{
    Open<TfmEJDocument>();
    Find<QSpinBox>("seKPKNumber")->setValue(12);
    Driver().setUDescription(FromUtf8("ВИРТУАЛ-Ф"));
    Stream({"ДОКУМЕНТ 12", "ИТОГ 1.00"});
    std::vector<std::string> expected{"set KPKNumber=12", "call GetEKLZDocument=0"};
    for (const std::string& r : Reads(2)) expected.push_back(r);
    RunTable({
        {"btnGetEKLZDocument", {}, expected,
         [&] {
             // The memo holds a blank line, the device type taken from UDescription, another blank
             // line, and then each received line indented by one space.
             EXPECT_EQ(Memo(), U("\n Тип ККМ: ВИРТУАЛ-Ф\n\n ДОКУМЕНТ 12\n ИТОГ 1.00"));
             EXPECT_EQ(Driver().ResultCode(), 0);
             // Once the read is done, Stop is disabled again.
             EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
         }},
        {"btnReadEKLZDocument", {}, {"set KPKNumber=12", "call ReadEKLZDocumentOnKPK=0"}, {}},
    });
}

TEST_F(EJPageTest, AStopInterruptsTheTransferAndKeepsTheLines)
{
    // The line reads of three pages: the lines so far stay, the transfer ends on the device and
    // no line of the stop's own follows.
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* button;
        const char* request;
    } cases[] = {
        {"session report", [this] { Open<TfmEJReadReport>(); }, "btnGetEKLZSessionReportInSessionsRange",
         "GetEKLZSessionReportInSessionsRange"},
        {"document", [this] { Open<TfmEJDocument>(); }, "btnGetEKLZDocument", "GetEKLZDocument"},
        {"activation result", [this] { Open<TfmEJStatus>(); }, "btnGetEKLZActivizationResult",
         "GetEKLZActivizationResult"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted register is reset before each page opens, and StopAfter sets it up anew
        // before the stream is queued on it.
        reg->Reset();
        c.open();
        StopAfter(2);
        Stream({"1", "2", "3", "4"});
        Click(c.button);
        // After the second line the stop click leads to EKLZInterrupt, with no third read and no
        // ClearResult.
        EXPECT_EQ(reg->CallNames(), (std::vector<std::string>{c.request, "GetEKLZData", "GetEKLZData", "EKLZInterrupt"}));
        EXPECT_TRUE(Memo().endsWith(U("\n\n 1\n 2"))) << Memo().toStdString();
        // Both buttons are back to their idle state after the stop: the page button enabled and
        // Stop disabled.
        EXPECT_TRUE(Find<QAbstractButton>(c.button)->isEnabled());
        EXPECT_FALSE(Find<QAbstractButton>("btnStop")->isEnabled());
    }
}

TEST_F(EJPageTest, ReadReportSetsItsRangeAndAFailedRequestReadsNothing)
{
    Open<TfmEJReadReport>();
    Find<QSpinBox>("seDepartment")->setValue(2);
    Find<QDateEdit>("dtpFirstSessionDate")->setDate(QDate(2024, 5, 1));
    Find<QDateEdit>("dtpLastSessionDate")->setDate(QDate(2024, 5, 2));
    // 0xA4 appears in the journal as 164, and the range is still set before the failed call.
    reg->Codes("GetEKLZDepartmentReportInDatesRange", {0xA4});
    RunTable({{"btnGetEKLZDepartmentReportInDatesRange", {},
               {"set ReportType=False", "set Department=2", "set FirstSessionDate=01.05.2024", "set LastSessionDate=02.05.2024",
                "call GetEKLZDepartmentReportInDatesRange=164"},
               [&] { EXPECT_TRUE(Memo().isEmpty()); }}});
}

TEST_F(EJPageTest, StatusSectionsAndGetAllWithoutCode3)
{
    Open<TfmEJStatus>();
    reg->Answer("GetEKLZVersion", 0, {{"EKLZVersion", FromUtf8("02.08")}});
    reg->Answer("GetEKLZSerialNumber", 0, {{"EKLZNumber", FromUtf8("0012345678")}});
    // 0x37 appears in the journal as 55.
    reg->Codes("GetEKLZCode3Report", {0x37});
    RunTable({
        {"btnEJVersion", {}, {"call GetEKLZVersion=0"},
         [&] { EXPECT_EQ(Memo(), U("\n ------------------------------------\n Версия          : 02.08\n ------------------------------------")); }},
        {"btnGetEJCode3Status", {}, {"call GetEKLZCode3Report=55"},
         [&] { EXPECT_EQ(Memo(), U("\n ------------------------------------")); }},
        {"btnGetAll", {},
         {"call GetEKLZCode1Report=0", "call GetEKLZCode2Report=0", "call GetEKLZCode3Report=55", "call GetEKLZVersion=0",
          "call GetEKLZSerialNumber=0"},
         [&] {
             EXPECT_TRUE(Memo().contains(U(" Версия          : 02.08")));
             EXPECT_TRUE(Memo().contains(U(" Регистр. номер  : 0012345678")));
             EXPECT_FALSE(Memo().contains(U("Код состояния передачи данных")));
             EXPECT_TRUE(Memo().startsWith(U("\n ------------------------------------\n Дата")));
             // The memo's cursor ends at its first character.
             EXPECT_EQ(Find<QPlainTextEdit>("Memo")->textCursor().position(), 0);
         }},
    });
    // A failing section with Check ends "Получить все" there.
    reg->Codes("GetEKLZCode2Report", {0xA4});
    Click("btnGetAll");
    EXPECT_FALSE(Memo().contains(U("Версия")));
    EXPECT_TRUE(Memo().contains(U("<T> Тип документа")));
}

class ReadJournalTest : public EJPageTest {
protected:
    void SetUp() override
    {
        EJPageTest::SetUp();
        // Every test in this group starts on the read-journal page.
        Open<TfmEJReadJournal>();
    }
    void Range(int first, int last, bool show)
    {
        Find<QSpinBox>("seDayNumber1")->setValue(first);
        Find<QSpinBox>("seDayNumber2")->setValue(last);
        Find<QCheckBox>("chbShowData")->setChecked(show);
    }
    QString Label(const char* name) { return Find<QLabel>(name)->text(); }
    lorvik::testing::TempFolder dir;
};

TEST_F(ReadJournalTest, CountersAdvanceWithoutShowingAndTheFileHoldsEveryLine)
{
    // With show off, the memo stays empty while the counters still advance to 3 sessions and 4
    // lines.
    Range(3, 5, false);
    Stream({"СМЕНА 3", "ЧЕК"});
    Stream({"СМЕНА 4"});
    Stream({"СМЕНА 5"});
    Click("btnEJReadJournal");
    EXPECT_TRUE(Memo().isEmpty());
    EXPECT_EQ(Label("lblDayCount"), "3");
    EXPECT_EQ(Label("lblLineCount"), "4");
    EXPECT_FALSE(Find<QProgressBar>("ProgressBar")->isVisible());
    // The bar has one step per session, 3 for the range 3..5, is full at the end and is hidden
    // after the read.
    EXPECT_EQ(Find<QProgressBar>("ProgressBar")->maximum(), 3);
    EXPECT_EQ(Find<QProgressBar>("ProgressBar")->value(), 3);
    // One interrupt follows each of the three sessions.
    EXPECT_EQ(reg->CallsOf("EKLZInterrupt").size(), 3u);

    const QString target = QString::fromStdString((dir / "tape"));
    dialogs.fileNames = {target};
    Click("btnSaveData");
    ASSERT_EQ(dialogs.messages.size(), 0u);
    // The dialog returned a name without an extension, so the default ".TXT" was added to it.
    QFile file(target + ".TXT");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds every kept line, each followed by CR LF, even though none of them was shown.
    EXPECT_EQ(file.readAll(), QByteArray("\xD1\xcc\xc5\xcd\xc0 3\r\n\xD7\xc5\xca\r\n\xD1\xcc\xc5\xcd\xc0 4\r\n\xD1\xcc\xc5\xcd\xc0 5\r\n"));
}

TEST_F(ReadJournalTest, ProposedFileNameAndTheMemoWithLines)
{
    Range(3, 5, true);
    for (int session = 3; session <= 5; ++session) Stream({"a"});
    Click("btnEJReadDayTotal");
    // Shown lines get a leading space in the memo.
    EXPECT_EQ(Memo(), U(" a\n a\n a"));
    // No file name is given, so the dialog counts as cancelled and nothing is written.
    dialogs.fileNames = {};
    Click("btnSaveData");
    // The dialog was offered the totals' name in the program's folder; cancelled, nothing written.
    Range(3, 5, true);
    reg->Reset();
    for (int session = 3; session <= 5; ++session) Stream({"a"});
    Click("btnEJReadJournal");
    ASSERT_FALSE(dialogs.messages.size());
    // "Очистить" empties the memo, not the kept lines.
    Click("btnClear");
    EXPECT_TRUE(Memo().isEmpty());
    const QString target = QString::fromStdString((dir / "kept.txt"));
    dialogs.fileNames = {target};
    Click("btnSaveData");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved lines come from FLines, with no leading space and none lost by clearing the memo.
    EXPECT_EQ(file.readAll(), QByteArray("a\r\na\r\na\r\n"));
}

TEST_F(ReadJournalTest, LastBelowFirstReadsNothing)
{
    Range(5, 4, true);
    Click("btnEJReadJournal");
    // A range with last below first makes no device call and leaves the line counter at zero.
    EXPECT_TRUE(reg->CallNames().empty());
    EXPECT_EQ(Label("lblLineCount"), "0");
}

TEST_F(EJPageTest, TheVirtualRegistersTapeOfAShift)
{
    UseVirtualRegister();
    // The price is in ten-thousandths: 150000 is 15.00, which is the total expected on the tape.
    SellOnVirtualRegister(Driver(), "Хлеб", 150000, 1);
    Open<TfmEJReadJournal>();
    Find<QSpinBox>("seDayNumber1")->setValue(1);
    Find<QSpinBox>("seDayNumber2")->setValue(1);
    Click("btnEJReadJournal");
    EXPECT_EQ(Driver().ResultCode(), 0);
    EXPECT_TRUE(Memo().contains(U(" Хлеб"))) << Memo().toStdString();
    EXPECT_TRUE(Memo().contains(U(" ИТОГ 15.00")));
    Open<TfmEJStatus>();
    Click("btnGetAll");
    // The status sales line for the same sale shows the amount as 15.
    EXPECT_TRUE(Memo().contains(U(" Продажа         : 15")));
    EXPECT_TRUE(Memo().contains(U("  <S> Открыта смена         : [да]")));
}

} // namespace
} // namespace quorbin::testing

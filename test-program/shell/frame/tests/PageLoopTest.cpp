// The stoppable loop of a page on the GUI thread: how each way of ending it leaves the memo, the
// buttons, the result panel and the driver.
#include "DriverUse.h"
#include "EError.h"
#include "PageFixture.h"
#include "PageNotifier.h"
#include "RunPages.h"

#include <QTimer>

namespace quorbin::testing {
namespace {

// On each notifier change the fixture records the type and, at ctStop, the driver's result code as
// the result panel would read it, or -1 when no driver exists.
class PageLoopTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        PageNotifier().SetOnChange([this](TPageNotifier*, TChangeType type) {
            changes.push_back(type);
            if (type == ctStop) panelCode = DriverExists() ? Driver().ResultCode() : -1;
        });
    }
    // The handler captures this, so it is cleared before the base teardown runs.
    void TearDown() override
    {
        PageNotifier().SetOnChange(nullptr);
        PageTest::TearDown();
    }

    // Runs fn inside the next turn of the event loop, that is inside one of the loop's Step calls.
    static void InNextTurn(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

    // The memo's last line is where the loop writes its final state.
    QStringList MemoLines(const TLoopPage& p) const { return p.Memo->toPlainText().split(u'\n'); }

    std::vector<TChangeType> changes;
    int panelCode = 0;
};

TEST_F(PageLoopTest, EachEndLeavesTheButtonsBackAndTheStopButtonOff)
{
    // Each row describes one way the loop ends and what that end must leave behind.
    struct Row {
        const char* name;
        std::function<void(TLoopPage&, int reads)> beforeTurn; // at each read
        std::function<void()> script;                           // the register's answers
        int reads;                                              // reads made
        const char* lastLine;                                   // the memo's
        const char* message;                                    // a box, or null
        int panelCode;                                          // what the result panel shows
    };
    const Row rows[] = {
        {"stop clicked inside an event-loop turn",
         [](TLoopPage& p, int reads) {
             // The click is queued for the next event-loop turn, so it arrives during a Step, as a
             // real click on the stop button would.
             if (reads == 3) InNextTurn([&p] { QTest::mouseClick(p.btnStop, Qt::LeftButton); });
         },
         nullptr, 3, "<Прервано пользователем>", nullptr, 0},
        {"a failing Check ends silently", nullptr,
         [this] { reg->Codes("GetShortECRStatus", {0, 0, 80}); }, 2, "2", nullptr, 80},
        {"a register error's text is the last line",
         [](TLoopPage&, int reads) {
             // An ELoopAbort's text becomes the memo's last line, and no box is shown.
             if (reads == 2) throw ELoopAbort(QStringLiteral("<Прервано в результате ошибки: 51 Нет регистра>"));
         },
         nullptr, 2, "<Прервано в результате ошибки: 51 Нет регистра>", nullptr, 0},
        {"any other error reaches a box",
         [](TLoopPage&, int reads) {
             // Any other error thrown on the first read reaches a message box, while the memo's
             // last line stays at the read count, "1".
             if (reads == 1) throw common::EError("Некорректное значение в поле");
         },
         nullptr, 1, "1", "Некорректное значение в поле", 0},
        {"a loop that runs to its end", nullptr, nullptr, 100, "100", nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The register and the recorded state are reset for each row, because the fixture is
        // shared by all rows.
        reg->Reset();
        if (row.script) row.script();
        dialogs.messages.clear();
        changes.clear();
        auto& p = Open<TLoopPage>();
        // Wraps the row's hook so that it also receives the page opened for this row.
        if (row.beforeTurn) p.beforeTurn = [&p, &row](int reads) { row.beforeTurn(p, reads); };
        EXPECT_FALSE(p.btnStop->isEnabled());
        // The click returns only after the loop has ended, which is why every check below can
        // follow it directly.
        QTest::mouseClick(p.btnRead, Qt::LeftButton);
        EXPECT_EQ(p.reads, row.reads);
        EXPECT_EQ(MemoLines(p).last().toStdString(), row.lastLine);
        EXPECT_TRUE(p.btnRead->isEnabled());
        EXPECT_TRUE(p.btnOther->isEnabled());
        EXPECT_FALSE(p.btnStop->isEnabled());
        EXPECT_FALSE(p.FLoop->Running());
        // Every way of ending releases the driver.
        EXPECT_FALSE(TDriverUse::InUse());
        EXPECT_EQ(changes, (std::vector<TChangeType>{ctStart, ctStop}));
        // The code comes from Driver().ResultCode() at ctStop; it is 80 only in the row whose
        // script makes the register answer 80.
        EXPECT_EQ(panelCode, row.panelCode);
        if (row.message) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text.toStdString(), row.message);
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
        }
    }
}

TEST_F(PageLoopTest, DuringATurnTheStopButtonAloneIsOnAndTheDriverCannotBeFreed)
{
    auto& p = Open<TLoopPage>();
    bool seen = false;
    p.beforeTurn = [&](int reads) {
        if (reads != 2) return;
        InNextTurn([&] {
            seen = true;
            EXPECT_TRUE(p.btnStop->isEnabled());
            EXPECT_FALSE(p.btnRead->isEnabled());
            EXPECT_FALSE(p.btnOther->isEnabled());
            // While a turn runs, the loop holds the driver, so FreeDriver throws and the driver
            // stays.
            EXPECT_THROW(FreeDriver(), common::EError);
            EXPECT_TRUE(DriverExists());
            // Stopping from inside the turn ends the loop after two reads, which the check after
            // the click counts.
            p.FLoop->Stop();
        });
    };
    QTest::mouseClick(p.btnRead, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(p.reads, 2);
    // Once the loop has ended, freeing the driver succeeds.
    FreeDriver();
    EXPECT_FALSE(DriverExists());
}

TEST_F(PageLoopTest, ClosingThePageMidLoopStopsItAndLeavesNothingRunning)
{
    auto& p = Open<TLoopPage>();
    p.beforeTurn = [&](int reads) {
        if (reads == 5) InNextTurn([&] { p.close(); });
    };
    QTest::mouseClick(p.btnRead, Qt::LeftButton);
    EXPECT_EQ(p.reads, 5);
    EXPECT_EQ(MemoLines(p).last().toStdString(), "<Прервано пользователем>");
    EXPECT_FALSE(p.FLoop->Running());
    EXPECT_FALSE(TDriverUse::InUse());
    // Processing the events still pending after the loop makes no further register calls, so
    // closing left nothing queued.
    const std::size_t calls = reg->Calls().size();
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->Calls().size(), calls);
    EXPECT_EQ(changes, (std::vector<TChangeType>{ctStart, ctStop}));
}

TEST_F(PageLoopTest, APageDestroyedDuringATurnEndsTheOperation)
{
    auto& p = Open<TLoopPage>();
    p.beforeTurn = [&](int reads) {
        // Destroys the page inside a loop turn, while the loop that belongs to it is still
        // running.
        if (reads == 4) InNextTurn([&] { page.reset(); });
    };
    QTest::mouseClick(p.btnRead, Qt::LeftButton);
    EXPECT_EQ(page, nullptr);
    EXPECT_FALSE(TDriverUse::InUse());
    // Exactly four status reads were made: none followed the page's destruction.
    EXPECT_EQ(reg->CallsOf("GetShortECRStatus").size(), 4u);
    // The window hears the end, so it does not refuse to close for good.
    EXPECT_EQ(changes, (std::vector<TChangeType>{ctStart, ctStop}));
}

} // namespace
} // namespace quorbin::testing

// The print test with port lock as a state machine against a scripted register and a fake clock:
// refused and raised locks, failing lines with and without "Остановка при ошибке", the unlock after
// every granted lock, the disconnect at the end; and the page's two buttons around it.
#include "LockedPrintRun.h"
#include "PageFixture.h"
#include "fmuPrintTest.h"

#include <QCheckBox>
#include <QLabel>

#include <stdexcept>

namespace quorbin::testing {
namespace {

using JournalLines = std::vector<std::string>;

// A register whose first LockPort calls raise, as a broken COM link does.
class RaisingLock : public vontel::Register {
public:
    RaisingLock(std::shared_ptr<vontel::ScriptedRegister> inner, int raises) : inner_(std::move(inner)), raises_(raises) {}
    void Execute(const vontel::Request& request, vontel::Answer& answer) override
    {
        if (request.method == vontel::MethodId::LockPort && raises_-- > 0) throw std::runtime_error("link lost");
        inner_->Execute(request, answer);
    }

private:
    std::shared_ptr<vontel::ScriptedRegister> inner_;
    int raises_;
};

// What one granted cycle sends when every line prints.
JournalLines PrintedCycle(qint64 pid)
{
    JournalLines out{"call LockPort=0", "set StringForPrinting=-------------------------------", "call PrintString=0",
              "call WaitForPrinting=0"};
    for (int i = 1; i <= 10; ++i) {
        out.push_back("set StringForPrinting=" + std::to_string(i) + ": Строка для печати(ID:" + std::to_string(pid) + ")");
        out.insert(out.end(), {"call PrintString=0", "call WaitForPrinting=0"});
    }
    out.insert(out.end(), {"set CutType=True", "call FeedDocument=0", "call CutCheck=0", "call UnlockPort=0"});
    return out;
}

class LockedPrintRunTest : public PageTest {
protected:
    // The error rate as an operator's Russian locale writes it.
    const ScopedLocale russian{QLocale(QLocale::Russian, QLocale::Russia)};

    // Runs until the given number of cycles, on a clock that moves 10 ms at each look.
    void RunCycles(vontel::Register& target, int cycles, bool stopOnError = false)
    {
        TDriver drv;
        drv.setLink(std::make_shared<vontel::DirectLink>(std::shared_ptr<vontel::Register>(&target, [](auto*) {})));
        drv.setJournal(journal);
        TLockedPrintRun run(drv, 77, [this] { return now += 10; }, [this](qint64) { ++pumps; });
        run.OnStats = [&](const TLockTestStats& s) {
            stats.push_back(s);
            if (run.Cycles() >= cycles) run.Stop();
        };
        run.Run([stopOnError] { return stopOnError; });
        this->cycles = run.Cycles();
        errors = run.Errors();
    }
    static JournalLines Concat(std::initializer_list<JournalLines> parts)
    {
        JournalLines out;
        for (const JournalLines& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    qint64 now = 0;
    int pumps = 0;
    std::vector<TLockTestStats> stats;
    qint64 cycles = 0, errors = 0;
};

TEST_F(LockedPrintRunTest, ARefusedLockCountsACycleAndNoError)
{
    reg->Codes("LockPort", {-18, 0});
    RunCycles(*reg, 2);
    EXPECT_EQ(journal->lines(), Concat({{"call LockPort=-18"}, PrintedCycle(77), {"call Disconnect=0"}}));
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats.back().Repeats, QStringLiteral("2"));
    EXPECT_EQ(stats.back().ErrorRate, QStringLiteral("0,00"));
    // Waits of 100 and 500 ms, at 10 ms a look.
    EXPECT_GT(now, 600);
}

TEST_F(LockedPrintRunTest, AFailingLineEndsTheCycleAndWithStopOnErrorTheTest)
{
    reg->Codes("PrintString", {0, 0, 0, 80, 0});
    RunCycles(*reg, 5, true);
    JournalLines expected = PrintedCycle(77);
    // The separator and lines 1..3, then straight to the cut and the unlock.
    expected.erase(expected.begin() + 4 + 3 * 3, expected.end() - 4);
    expected.push_back("call Disconnect=0");
    JournalLines got = journal->lines();
    for (std::string& line : got)
        if (line == "call PrintString=80") line = "call PrintString=0";
    EXPECT_EQ(got, expected);
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(stats.back().ErrorRate, QStringLiteral("100,00"));
}

TEST_F(LockedPrintRunTest, WithoutStopOnErrorTheTestGoesOnAndEveryLockIsReleased)
{
    reg->Codes("LockPort", {0, -18, 0});
    reg->Codes("PrintString", {0, 80, 0});
    RunCycles(*reg, 3);
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(stats.back().ErrorRate, QStringLiteral("33,33"));
    const JournalLines calls = journal->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LockPort"), 3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UnlockPort"), 2);
    EXPECT_EQ(calls.back(), "Disconnect");
}

// The lock that raised was not taken: nothing is printed in that cycle and no error counts.
TEST_F(LockedPrintRunTest, ALockThatRaisesIsARefusedLock)
{
    RaisingLock target(reg, 1);
    RunCycles(target, 2);
    EXPECT_EQ(journal->lines(), Concat({PrintedCycle(77), {"call Disconnect=0"}}));
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(errors, 0);
}

TEST_F(LockedPrintRunTest, ThePageShowsTheCountersAndGivesTheButtonsBack)
{
    auto& p = Open<TfmPrintTest>();
    reg->Codes("LockPort", {-18, 0});
    int turns = 0;
    qint64 clock = 0;
    p.SetLockTestTiming([&clock] { return clock += 25; }, [&](qint64 waitMs) {
        if (waitMs == 0 && ++turns == 2) {
            EXPECT_TRUE(p.LockTestRunning());
            EXPECT_FALSE(Find<QWidget>("btnStartLockTest")->isEnabled());
            Click("btnStopLockTest");
        }
    });
    Click("btnStartLockTest");
    EXPECT_FALSE(p.LockTestRunning());
    EXPECT_EQ(Find<QLabel>("lblRepeats")->text(), QStringLiteral("2"));
    EXPECT_EQ(Find<QLabel>("lblErrors")->text(), QStringLiteral("0"));
    EXPECT_EQ(Find<QLabel>("lblErrorRate")->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(Find<QWidget>("btnStartLockTest")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("btnStopLockTest")->isEnabled());
    EXPECT_EQ(reg->CallsOf("UnlockPort").size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace quorbin::testing

/*
 * Tests of TTaskState and TWorkThread. TTaskState is the status record a background task keeps:
 * running state, outcome, texts, counts, progress and speed. TWorkThread runs a task's DoExecute
 * off the owner's thread and delivers Completed back on the owner's thread. A FakeClock passed to
 * the state lets time-based values be checked exactly. GateTask blocks each run until it is
 * released while polling the stop flag, so tests can stop or destroy it mid-run.
 */
#include "QtPrinters.h"
#include "Errors.h"
#include "FakeClock.h"
#include "TaskState.h"
#include "WorkThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace pellingo {
namespace {

using testing::FakeClock;

TEST(TaskState, StartAndEndings)
{
    FakeClock clock;
    TTaskState state(clock);
    // An error count and a stop from an earlier run are set first, so the test can see Start clear
    // both.
    state.IncErrorCount(3);
    state.Stop("old", false);
    state.Start(4);
    EXPECT_TRUE(state.IsRunning());
    EXPECT_FALSE(state.Completed());
    EXPECT_FALSE(state.StopFlag());
    EXPECT_EQ(state.ErrorCount(), 0);
    EXPECT_EQ(state.ItemCount(), 4);
    EXPECT_EQ(state.FailedInfo(), QString());
    EXPECT_EQ(state.StartTime(), clock.Now());

    state.SetSuccessText("done");
    state.Success();
    EXPECT_TRUE(state.Completed());
    EXPECT_TRUE(state.Succeeded());
    EXPECT_FALSE(state.IsRunning());
    // Success also raises the stop flag.
    EXPECT_TRUE(state.StopFlag());
    EXPECT_EQ(state.Text(), "done");
    EXPECT_EQ(state.FailedInfo(), QString()) << "success keeps no failure text";

    state.Start(1);
    state.Fail("disk full");
    EXPECT_EQ(state.Text(), QString::fromUtf8("Ошибка"));
    EXPECT_EQ(state.FailedInfo(), "disk full");
    EXPECT_FALSE(state.Succeeded());

    state.Start(1);
    state.UserCancel();
    EXPECT_EQ(state.Text(), QString::fromUtf8("Операция отменена"));
    EXPECT_EQ(state.FailedInfo(), QString::fromUtf8("Операция отменена пользователем"));
    EXPECT_TRUE(state.UserCancelled());
}

TEST(TaskState, StopFlagRaisesSilentAbort)
{
    TTaskState state;
    state.Start(1);
    EXPECT_NO_THROW(state.CheckStopFlag());
    // A stop raises the flag. CheckStopFlag then throws EAbort carrying the cancel text, and Reset
    // clears the flag again.
    state.Stop("x", false);
    try {
        state.CheckStopFlag();
        FAIL() << "no abort";
    } catch (const EAbort& e) {
        EXPECT_STREQ(e.what(), "Операция отменена");
    }
    state.Reset();
    EXPECT_NO_THROW(state.CheckStopFlag());
}

TEST(TaskState, ProgressAndEstimates)
{
    FakeClock clock;
    TTaskState state(clock);
    EXPECT_EQ(state.Percents(), 0) << "no planned count";
    state.Start(1000);
    // 1 done out of 1000 is 0 whole percent.
    state.StepProgress(1);
    clock.Advance(500);
    EXPECT_EQ(state.Percents(), 0);
    EXPECT_EQ(state.TimeRemain(), 0) << "below one whole percent there is no estimate (and no division by zero)";
    state.UpdateItemNumber(250);
    EXPECT_EQ(state.Percents(), 25);
    EXPECT_EQ(state.TimeElapsed(), 500);
    // 500 ms spent for 25% gives an estimate of 1500 ms for the remaining 75%.
    EXPECT_EQ(state.TimeRemain(), 1500);
    state.Stop("", true);
    EXPECT_EQ(state.TimeRemain(), 0) << "not running";
}

TEST(TaskState, DataSpeedAfterWholeSeconds)
{
    FakeClock clock;
    TTaskState state(clock);
    state.Start(0);
    state.UpdateDataSize(100);
    EXPECT_EQ(state.DataSpeed(), 0) << "less than a second";
    clock.Advance(2500);
    state.UpdateDataSize(300);
    EXPECT_EQ(state.DataSize(), 400);
    EXPECT_EQ(state.DataSpeed(), 200) << "400 bytes in 2 whole seconds";
}

// A task that runs until released or stopped.
class GateTask : public TWorkThread {
public:
    GateTask() : TWorkThread("gate") {}
    // Stops and joins in the destructor body, before the members are destroyed, so the thread is
    // finished before m_mutex and m_cv go away.
    ~GateTask() override { Stop(); JoinThread(); }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    int runs = 0;

protected:
    void DoExecute() override
    {
        ++runs;
        State().Start(1);
        std::unique_lock lock(m_mutex);
        // Waits in 5 ms slices, so a Stop is noticed within one slice: CheckStopFlag throws and
        // ends the run.
        while (!m_open) {
            m_cv.wait_for(lock, std::chrono::milliseconds(5));
            State().CheckStopFlag();
        }
        // Closes the gate again, so the next Execute waits for its own Release.
        m_open = false;
        State().SetSuccessText("ok");
        State().Success();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

bool WaitFor(const std::function<bool()>& done)
{
    // Pumps the event loop while waiting, because Completed is delivered on this thread through
    // its events.
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(WorkThread, CompletesOnTheOwnersThread)
{
    GateTask task;
    QSignalSpy completed(&task, &TWorkThread::Completed);
    task.Execute();
    EXPECT_TRUE(task.Started());
    task.Release();
    ASSERT_TRUE(WaitFor([&] { return completed.count() == 1; }));
    EXPECT_FALSE(task.Started());
    EXPECT_TRUE(task.State().Succeeded());
    EXPECT_EQ(task.State().Text(), "ok");

    task.Execute();
    task.Release();
    ASSERT_TRUE(WaitFor([&] { return completed.count() == 2; })) << "the task can run again";
    EXPECT_EQ(task.runs, 2);
}

TEST(WorkThread, StopInterruptsARunningTask)
{
    GateTask task;
    QSignalSpy completed(&task, &TWorkThread::Completed);
    task.Execute();
    task.Stop();
    // Stop returns only after the thread has ended, so the run's outcome is already set when it is
    // checked here.
    EXPECT_FALSE(task.Running()) << "Stop waits for the thread";
    EXPECT_FALSE(task.State().Succeeded());
    EXPECT_EQ(task.State().Text(), QString::fromUtf8("Операция отменена"));
    ASSERT_TRUE(WaitFor([&] { return completed.count() == 1; }));
}

TEST(WorkThread, StopAfterTheEndKeepsTheOutcome)
{
    GateTask task;
    task.Execute();
    task.Release();
    ASSERT_TRUE(WaitFor([&] { return !task.Running(); }));
    // Neither Stop nor Cancel after the run has ended changes its success.
    task.Stop();
    task.Cancel();
    EXPECT_TRUE(task.State().Succeeded());
    EXPECT_EQ(task.State().Text(), "ok");
}

TEST(WorkThread, DestroyingARunningTaskStopsAndJoinsIt)
{
    auto task = std::make_unique<GateTask>();
    task->Execute();
    // Destroying the task mid-run goes through ~GateTask, which stops and joins it. The test
    // passes as long as that returns.
    task.reset();
    SUCCEED();
}

} // namespace
} // namespace pellingo

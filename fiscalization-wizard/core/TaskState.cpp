/*
 * Tracks one long task for progress display. Start resets the counters and takes the start time
 * and tick count from the injected clock. Stop, Fail or UserCancel ends the task with its text and
 * failure info. The getters derive percent, speed, elapsed and remaining time from these fields.
 */
#include "TaskState.h"

#include "Errors.h"

#include <QtText.h>

namespace pellingo {

TTaskState::TTaskState(Clock& clock) : FClock(clock) {}

void TTaskState::Start(int itemCount)
{
    FDataSize = 0;
    FDataSpeed = 0;
    FStartTime = FClock.Now().toMSecsSinceEpoch();
    FCompleted = false;
    FSucceeded = false;
    // A stop requested before Start carries over, so CheckStopFlag aborts the new task at once.
    FStopFlag = FStopRequested.load();
    FTickCount = FClock.TickCount();
    FIsRunning = true;
    FItemNumber = 0;
    FErrorCount = 0;
    FItemCount = itemCount;
    FUserCancelled = false;
    FFailedInfo.SetValue({});
}

void TTaskState::Stop(const QString& text, bool succeeded)
{
    FText.SetValue(text);
    FStopFlag = true;
    FCompleted = true;
    FSucceeded = succeeded;
    FIsRunning = false;
    if (!succeeded) FFailedInfo.SetValue(text);
}

void TTaskState::Fail(const QString& errorText)
{
    Stop(common::GetResQ("Ошибка"), false);
    // Overwrites the generic text Stop stored, so the failure info holds the error itself.
    FFailedInfo.SetValue(errorText);
}

void TTaskState::UserCancel()
{
    Stop(common::GetResQ("Операция отменена"), false);
    FUserCancelled = true;
    FFailedInfo.SetValue(common::GetResQ("Операция отменена пользователем"));
}

void TTaskState::CheckStopFlag() const
{
    if (FStopFlag) throw EAbort(common::GetRes("Операция отменена"));
}

void TTaskState::UpdateDataSize(int n)
{
    FDataSize += n;
    // Speed is per whole second: 1500 ms count as 1 s, and before the first second the speed stays
    // at the 0 Start set.
    const std::int64_t seconds = (FClock.TickCount() - FTickCount) / 1000;
    if (seconds >= 1) FDataSpeed = static_cast<int>(FDataSize / seconds);
}

QDateTime TTaskState::StartTime() const { return QDateTime::fromMSecsSinceEpoch(FStartTime); }

int TTaskState::Percents() const
{
    const int count = FItemCount;
    if (count <= 0) return 0;
    // The 64-bit product keeps a large item number times 100 from overflowing int.
    return static_cast<int>(static_cast<std::int64_t>(FItemNumber) * 100 / count);
}

std::int64_t TTaskState::TimeElapsed() const { return FClock.TickCount() - FTickCount; }

std::int64_t TTaskState::TimeRemain() const
{
    const int percents = Percents();
    if (!FIsRunning || FItemCount <= 0 || percents <= 0) return 0;
    const std::int64_t elapsed = TimeElapsed();
    // E.g. 30000 ms elapsed at 25 percent gives 120000 - 30000 = 90000 ms left.
    return elapsed * 100 / percents - elapsed;
}

} // namespace pellingo

#pragma once
// Progress and outcome of a background task. The task thread writes it, the GUI thread reads it on
// a timer: the texts are guarded by their own locks and the flags and counters are atomic.
#include "Clock.h"
#include "ThreadString.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>

namespace pellingo {

class TTaskState {
public:
    explicit TTaskState(Clock& clock = SystemClock());

    // Begins a run of itemCount steps: counters, flags and the failure text start over.
    void Start(int itemCount);
    // Ends the run; a failure keeps text as FailedInfo.
    void Stop(const QString& text, bool succeeded);
    void Success() { Stop(SuccessText(), true); }
    // Ends the run with "Ошибка"; errorText becomes FailedInfo.
    void Fail(const QString& errorText);
    // Ends the run as cancelled by the user.
    void UserCancel();
    // Raises the silent EAbort "Операция отменена" once the stop flag is set.
    void CheckStopFlag() const;
    // Clears the stop flag.
    void Reset() { FStopFlag = false; }
    // For a task thread: ArmRun before the thread starts; RequestStop then sets the stop flag so
    // that it holds even when the task body calls Start only after the request.
    void ArmRun() { FStopRequested = false; }
    void RequestStop()
    {
        FStopRequested = true;
        FStopFlag = true;
    }

    void StepProgress(int n) { FItemNumber += n; }
    void UpdateItemNumber(int n) { FItemNumber = n; }
    void IncErrorCount(int n) { FErrorCount += n; }
    void UpdateErrorCount(int n) { FErrorCount = n; }
    void UpdateTickCount(std::int64_t value) { FTickCount = value; }
    // Adds n bytes; once a whole second has passed, the speed is bytes per whole second.
    void UpdateDataSize(int n);

    QString Text() const { return FText.Value(); }
    void SetText(const QString& text) { FText.SetValue(text); }
    QString FailedInfo() const { return FFailedInfo.Value(); }
    QString SuccessText() const { return FSuccessText.Value(); }
    void SetSuccessText(const QString& text) { FSuccessText.SetValue(text); }

    bool StopFlag() const { return FStopFlag; }
    bool Completed() const { return FCompleted; }
    bool Succeeded() const { return FSucceeded; }
    bool IsRunning() const { return FIsRunning; }
    bool UserCancelled() const { return FUserCancelled; }
    int DataSize() const { return FDataSize; }
    int DataSpeed() const { return FDataSpeed; }
    int ItemNumber() const { return FItemNumber; }
    int ItemCount() const { return FItemCount; }
    int ErrorCount() const { return FErrorCount; }
    QDateTime StartTime() const;
    std::int64_t TickCount() const { return FTickCount; }

    // Steps done in percent, truncated; 0 without a planned count.
    int Percents() const;
    // Milliseconds since the start.
    std::int64_t TimeElapsed() const;
    // Milliseconds still to go, estimated from the percent done; 0 when not running, without a
    // planned count or before the first whole percent.
    std::int64_t TimeRemain() const;

private:
    Clock& FClock;
    TThreadString FText;
    std::atomic<int> FDataSize{0};
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FCompleted{false};
    std::atomic<int> FItemNumber{0};
    std::atomic<int> FItemCount{0};
    std::atomic<std::int64_t> FStartTime{0}; // ms since the epoch
    std::atomic<bool> FSucceeded{false};
    std::atomic<int> FDataSpeed{0};
    std::atomic<std::int64_t> FTickCount{0};
    std::atomic<bool> FIsRunning{false};
    std::atomic<int> FErrorCount{0};
    TThreadString FFailedInfo;
    std::atomic<bool> FUserCancelled{false};
    TThreadString FSuccessText;
};

} // namespace pellingo

#pragma once
// A restartable background task: Execute runs DoExecute on a thread of its own and reports the end
// on the GUI thread (the thread that owns this object) through the signal Completed.
//
// A derived class must call Stop() (or JoinThread()) in its own destructor: once the derived part
// is gone, the thread may not run its DoExecute any more.
#include "Clock.h"
#include "TaskState.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

namespace pellingo {

class TWorkThread : public QObject {
    Q_OBJECT
public:
    explicit TWorkThread(const QString& name, Clock& clock = SystemClock(), QObject* parent = nullptr);
    ~TWorkThread() override;

    const QString& Name() const { return FName; }
    // True from Execute until the end has been reported on the GUI thread.
    bool Started() const { return FStarted; }
    TTaskState& State() { return FState; }
    const TTaskState& State() const { return FState; }
    // The thread is inside the task body.
    bool Running() const { return FRunning; }

    // Waits for a previous run, then starts a new one.
    virtual void Execute();
    // Says the task is being cancelled (while it runs) and waits for its thread.
    virtual void Cancel();
    // While the task runs: ends the state as interrupted, sets the stop flag, cancels and waits.
    void Stop();

signals:
    // A run is about to start; emitted by Execute on the caller's thread.
    void Starting();
    // The run has ended; emitted on the GUI thread.
    void Completed();

protected:
    // The task body, on the task thread. An exception that escapes it ends the state as failed.
    virtual void DoExecute() {}
    void JoinThread();

private:
    void ThreadDone(int run);

    std::atomic<bool> FStarted{false};
    std::atomic<bool> FRunning{false}; // the thread is inside the task body
    int FRun = 0;                      // number of the newest run; GUI thread only
    std::thread FThread;
    TTaskState FState;
    QString FName;
};

} // namespace pellingo

#include "WorkThread.h"

#include "Errors.h"

#include <QtText.h>

#include <QMetaObject>

#include <exception>

namespace pellingo {

TWorkThread::TWorkThread(const QString& name, Clock& clock, QObject* parent)
    : QObject(parent), FState(clock), FName(name)
{
}

TWorkThread::~TWorkThread()
{
    // Derived classes have stopped already; this only covers the base used on its own.
    Stop();
    JoinThread();
}

void TWorkThread::JoinThread()
{
    if (FThread.joinable()) FThread.join();
}

void TWorkThread::Execute()
{
    JoinThread();
    emit Starting();
    // Set here, not on the thread, so that a Stop right after Execute is not lost.
    FStarted = true;
    FRunning = true;
    FState.ArmRun();
    const int run = ++FRun;
    FThread = std::thread([this, run] {
        try {
            DoExecute();
        } catch (const std::exception& e) {
            FState.Stop(QString::fromUtf8(e.what()), false);
        } catch (...) {
            FState.Stop(common::GetResQ("Ошибка"), false);
        }
        FRunning = false;
        // Queued to the owner's thread; dropped when the object is gone by then.
        QMetaObject::invokeMethod(this, [this, run] { ThreadDone(run); }, Qt::QueuedConnection);
    });
}

void TWorkThread::Cancel()
{
    if (FRunning) FState.SetText(common::GetResQ("Операция отменяется..."));
    JoinThread();
}

void TWorkThread::Stop()
{
    // A task that has ended keeps its outcome even while its end is still on the way to the GUI.
    if (!FRunning) return;
    FState.Stop(common::GetResQ("Операция прервана"), false);
    FState.RequestStop();
    Cancel();
}

void TWorkThread::ThreadDone(int run)
{
    // The end of a run that a newer Execute has replaced is not reported.
    if (run != FRun) return;
    FStarted = false;
    emit Completed();
}

} // namespace pellingo

#include "moc_WorkThread.cpp"

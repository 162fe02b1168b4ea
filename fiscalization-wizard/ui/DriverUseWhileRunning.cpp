#include "DriverUseWhileRunning.h"

#include "WorkThread.h"
#include "untController.h"

namespace pellingo {

TDriverUseWhileRunning::TDriverUseWhileRunning(TWorkThread* task) : QObject(task)
{
    connect(task, &TWorkThread::Starting, this, &TDriverUseWhileRunning::Take);
    connect(task, &TWorkThread::Completed, this, &TDriverUseWhileRunning::Release);
}

TDriverUseWhileRunning::~TDriverUseWhileRunning() { Release(); }

void TDriverUseWhileRunning::Take()
{
    // A run started again before the end of the last one was reported holds the lock once.
    if (FHolding) return;
    FHolding = true;
    Controller().BeginDriverUse();
}

void TDriverUseWhileRunning::Release()
{
    if (!FHolding) return;
    FHolding = false;
    Controller().EndDriverUse();
}

} // namespace pellingo

#include "moc_DriverUseWhileRunning.cpp"

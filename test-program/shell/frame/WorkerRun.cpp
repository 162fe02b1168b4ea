#include "WorkerRun.h"

#include "Application.h"
#include "Page.h"

#include <QEvent>

namespace quorbin {

TWorkerRun::TWorkerRun(TPage* page)
    : FPage(page)
{
    page->installEventFilter(this);
}

TWorkerRun::~TWorkerRun()
{
    // A queued end that has not run yet is dropped with this object.
    FStop = true;
    Wait();
}

void TWorkerRun::Start(Work work, End onEnd)
{
    if (FThread) return;
    FStop = false;
    FOnEnd = std::move(onEnd);
    FUse.emplace(FPage.data(), FPage ? FPage->Caption().toStdString() : std::string(), TDriverUse::Kind::Worker);
    FThread = std::make_unique<TNotifyThread>([this, work = std::move(work)](TNotifyThread*) { work(*this); });
    // Emitted on the worker thread, handled on this object's (the GUI) thread.
    connect(FThread.get(), &QThread::finished, this, &TWorkerRun::Finished, Qt::QueuedConnection);
    FThread->start();
}

void TWorkerRun::Wait()
{
    if (FThread) FThread->wait();
}

void TWorkerRun::Finished()
{
    if (!FThread) return;
    FThread->wait();
    const std::exception_ptr error = FThread->FatalException();
    FThread.reset();
    FUse.reset();
    const End onEnd = std::move(FOnEnd);
    FOnEnd = nullptr;
    if (onEnd) common::Guarded([&] { onEnd(error); }, FPage.data());
}

bool TWorkerRun::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FPage && event->type() == QEvent::Close) Stop();
    return QObject::eventFilter(watched, event);
}

} // namespace quorbin

#include "moc_WorkerRun.cpp"

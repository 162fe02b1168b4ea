#pragma once
// A page's long work on a worker thread (TNotifyThread), owned by the page:
//
//   TWorkerRun FWorker{this};   // a member declared after everything the work touches
//
//   FWorker.Start([this](TWorkerRun& run) { while (!run.StopRequested()) Driver().CheckConnection(); },
//                 [this](std::exception_ptr error) { ...back on the GUI thread... });
//
// From Start until the end has been handled the page holds the driver (TDriverUse): operations of
// every other page are refused with a message, and the driver is not freed or re-created. The
// work must not touch widgets; its end reaches the GUI thread by a queued call, where the hold is
// released and the end handler runs with the error the work raised (null when none). Stop asks
// the work to end; closing the page does too; the destructor asks and waits for the thread.
#include "DriverUse.h"
#include "NotifyThread.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorbin {

class TPage;

class TWorkerRun : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(TWorkerRun& run)>;
    using End = std::function<void(std::exception_ptr error)>;

    explicit TWorkerRun(TPage* page);
    ~TWorkerRun() override;

    // On the GUI thread, when no run is under way (otherwise nothing happens).
    void Start(Work work, End onEnd);
    // Any thread.
    void Stop() { FStop = true; }
    bool StopRequested() const { return FStop; }
    // From Start until the end handler has been called.
    bool Running() const { return FThread != nullptr; }
    // Waits until the thread has ended; the end handler still runs on the event loop.
    void Wait();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Finished();

    QPointer<TPage> FPage;
    std::atomic<bool> FStop{false};
    std::optional<TDriverUse> FUse;
    End FOnEnd;
    std::unique_ptr<TNotifyThread> FThread;
};

} // namespace quorbin

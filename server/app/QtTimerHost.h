#pragma once
// The timer service's host in the program: posted work and system timers run on the thread of
// the Qt event loop that owns this object (the main thread).
#include "Timers.h"

#include <QObject>

#include <map>
#include <memory>

class QTimer;

namespace halvex {

class TQtTimerHost : public QObject, public ITimerHost {
    Q_OBJECT
public:
    explicit TQtTimerHost(QObject* parent = nullptr);
    ~TQtTimerHost() override;

    void Post(std::function<void()> work) override;
    void StartSystemTimer(std::int32_t id, std::uint32_t intervalMs, std::function<void()> fire) override;
    void KillSystemTimer(std::int32_t id) override;

    std::size_t RunningTimers() const { return FTimers.size(); }

private:
    std::map<std::int32_t, std::unique_ptr<QTimer>> FTimers; // main thread only
};

// Installs a host on the current thread's event loop for the scope and removes it at the end.
class TScopedQtTimerHost {
public:
    TScopedQtTimerHost();
    ~TScopedQtTimerHost();
    TScopedQtTimerHost(const TScopedQtTimerHost&) = delete;
    TScopedQtTimerHost& operator=(const TScopedQtTimerHost&) = delete;
    TQtTimerHost& Host() const { return *FHost; }

private:
    std::shared_ptr<TQtTimerHost> FHost;
    std::shared_ptr<ITimerHost> FPrevious;
};

} // namespace halvex

#include "QtTimerHost.h"

#include <QTimer>

#include <limits>

namespace halvex {

TQtTimerHost::TQtTimerHost(QObject* parent) : QObject(parent) {}

TQtTimerHost::~TQtTimerHost() = default;

void TQtTimerHost::Post(std::function<void()> work)
{
    // A queued call is thread-safe and cannot fail while this object lives.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void TQtTimerHost::StartSystemTimer(std::int32_t id, std::uint32_t intervalMs, std::function<void()> fire)
{
    auto timer = std::make_unique<QTimer>();
    // QTimer takes a signed interval; longer ones are as good as never.
    timer->setInterval(static_cast<int>(std::min<std::uint32_t>(intervalMs, std::numeric_limits<int>::max())));
    connect(timer.get(), &QTimer::timeout, this, std::move(fire));
    timer->start();
    KillSystemTimer(id);
    FTimers[id] = std::move(timer);
}

void TQtTimerHost::KillSystemTimer(std::int32_t id)
{
    const auto it = FTimers.find(id);
    if (it == FTimers.end()) return;
    // The timer may be the one whose event is running; let the event loop free it.
    it->second->stop();
    it->second.release()->deleteLater();
    FTimers.erase(it);
}

TScopedQtTimerHost::TScopedQtTimerHost()
    : FHost(std::make_shared<TQtTimerHost>())
{
    FPrevious = Timers().SetHost(FHost);
}

TScopedQtTimerHost::~TScopedQtTimerHost()
{
    Timers().SetHost(FPrevious);
}

} // namespace halvex

#include "moc_QtTimerHost.cpp"

#include "EngineClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace nimbar {

namespace {

qint64 MonotonicMs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

} // namespace

SystemClock::SystemClock() : fStart(MonotonicMs()) {}

qint64 SystemClock::TickCount()
{
    return MonotonicMs() - fStart;
}

void SystemClock::Sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // On the GUI thread the wait is a local event loop, so the window repaints and its cancel
    // button works while the engine waits.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        return;
    }
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void SystemClock::ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QDateTime SystemClock::Now()
{
    return QDateTime::currentDateTime();
}

} // namespace nimbar

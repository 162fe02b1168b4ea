#pragma once
// Waits on a condition while the event loop runs, with a deadline instead of a fixed sleep.
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace pellingo::testing {

inline bool WaitUntil(const std::function<bool()>& done, int deadlineMs = 10000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace pellingo::testing

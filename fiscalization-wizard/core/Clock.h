#pragma once
// Time for the background tasks, behind a seam so tests run a minute-long wait in no time.
#include <QDateTime>

#include <cstdint>

namespace pellingo {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const;
    // Milliseconds from an arbitrary start, steadily increasing.
    virtual std::int64_t TickCount() const;
    virtual void Sleep(int ms);
};

// The real clock; shared, stateless.
Clock& SystemClock();

} // namespace pellingo

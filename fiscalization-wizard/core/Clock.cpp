/*
 * Implements the real clock: wall time from Qt, a steady millisecond counter and a blocking sleep,
 * all shared through one static instance.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace pellingo {

QDateTime Clock::Now() const { return QDateTime::currentDateTime(); }

std::int64_t Clock::TickCount() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Clock::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Clock& SystemClock()
{
    static Clock clock;
    return clock;
}

} // namespace pellingo

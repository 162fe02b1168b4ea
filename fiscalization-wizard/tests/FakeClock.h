#pragma once
// A clock that moves only when told to, or when a task sleeps on it.
#include "Clock.h"

#include <atomic>

namespace pellingo::testing {

class FakeClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addMSecs(m_ticks); }
    std::int64_t TickCount() const override { return m_ticks; }
    void Sleep(int ms) override
    {
        m_ticks += ms;
        ++m_sleeps;
    }
    void Advance(std::int64_t ms) { m_ticks += ms; }
    int Sleeps() const { return m_sleeps; }

private:
    std::atomic<std::int64_t> m_ticks{1000000};
    std::atomic<int> m_sleeps{0};
};

} // namespace pellingo::testing

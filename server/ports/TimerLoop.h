#pragma once
// A timer host without a GUI: the thread that calls ProcessEvents or Run is the main thread. The
// clock is a seam, so tests step a manual clock and see exactly which timers fire when.
#include "Timers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace halvex {

class TTimerLoop : public ITimerHost {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using NowFunction = std::function<TimePoint()>;

    TTimerLoop();
    explicit TTimerLoop(NowFunction now);

    void Post(std::function<void()> work) override;
    void StartSystemTimer(std::int32_t id, std::uint32_t intervalMs, std::function<void()> fire) override;
    void KillSystemTimer(std::int32_t id) override;

    // Runs the posted work and the timers due by now, until none is left.
    void ProcessEvents();
    // The earliest due time of a running timer.
    std::optional<TimePoint> NextDue() const;
    // Processes events until Quit, sleeping until the next due timer or posted work.
    void Run();
    void Quit();

private:
    struct SystemTimer {
        std::chrono::milliseconds interval;
        TimePoint due;
        std::function<void()> fire;
    };
    // Takes one piece of work or one due timer; false when there is none.
    bool RunOne();

    NowFunction FNow;
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FPosted;
    std::map<std::int32_t, SystemTimer> FTimers;
    bool FQuit = false;
};

// A clock that moves only when told (tests).
class TManualClock {
public:
    TTimerLoop::TimePoint Now() const
    {
        std::lock_guard lock(FMutex);
        return FNow;
    }
    void Set(TTimerLoop::TimePoint value)
    {
        std::lock_guard lock(FMutex);
        FNow = value;
    }
    TTimerLoop::NowFunction Function()
    {
        return [this] { return Now(); };
    }

private:
    mutable std::mutex FMutex;
    TTimerLoop::TimePoint FNow{std::chrono::hours(1)};
};

// Moves the clock by `by`, stopping at every due time on the way so that each timer fires when it
// is due, and processes the events of each step.
void Advance(TTimerLoop& loop, TManualClock& clock, std::chrono::milliseconds by);

} // namespace halvex

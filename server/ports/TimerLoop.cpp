/*
 * Runs posted work and repeating timers on one thread, with an injectable clock. RunOne does one
 * item, and posted work comes before any due timer. The mutex is released while the work runs, so
 * work may post, start or kill timers. Run sleeps until the earliest due time or a wake, and Quit
 * makes it return once. Advance steps a manual clock through each due time, so that tests see
 * every firing in order.
 */
#include "TimerLoop.h"

namespace halvex {

TTimerLoop::TTimerLoop() : TTimerLoop([] { return Clock::now(); }) {}

TTimerLoop::TTimerLoop(NowFunction now) : FNow(std::move(now)) {}

void TTimerLoop::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(FMutex);
        FPosted.push_back(std::move(work));
    }
    FWake.notify_all();
}

void TTimerLoop::StartSystemTimer(std::int32_t id, std::uint32_t intervalMs, std::function<void()> fire)
{
    // Zero becomes 1 ms; otherwise a timer would be due again at the same instant and
    // ProcessEvents would never return.
    const std::chrono::milliseconds interval(intervalMs == 0 ? 1 : intervalMs);
    {
        std::lock_guard lock(FMutex);
        // Starting an id that already exists replaces its timer and restarts its countdown.
        FTimers[id] = SystemTimer{interval, FNow() + interval, std::move(fire)};
    }
    FWake.notify_all();
}

void TTimerLoop::KillSystemTimer(std::int32_t id)
{
    std::lock_guard lock(FMutex);
    FTimers.erase(id);
}

bool TTimerLoop::RunOne()
{
    std::function<void()> work;
    {
        std::lock_guard lock(FMutex);
        if (!FPosted.empty()) {
            work = std::move(FPosted.front());
            FPosted.pop_front();
        } else {
            const TimePoint now = FNow();
            auto due = FTimers.end();
            for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
                if (it->second.due <= now && (due == FTimers.end() || it->second.due < due->second.due))
                    due = it;
            if (due == FTimers.end())
                return false;
            SystemTimer& t = due->second;
            // A timer that fell behind fires once, not once for every missed interval.
            t.due = std::max(t.due + t.interval, now);
            if (t.due == now)
                t.due = now + t.interval;
            // A copy, so KillSystemTimer during the work cannot destroy the function that is
            // running.
            work = t.fire;
        }
    }
    work();
    return true;
}

void TTimerLoop::ProcessEvents()
{
    while (RunOne()) {
    }
}

std::optional<TTimerLoop::TimePoint> TTimerLoop::NextDue() const
{
    std::lock_guard lock(FMutex);
    std::optional<TimePoint> next;
    for (const auto& [id, t] : FTimers)
        if (!next || t.due < *next)
            next = t.due;
    return next;
}

void TTimerLoop::Run()
{
    for (;;) {
        ProcessEvents();
        std::unique_lock lock(FMutex);
        // Reset so that Run can be entered again later.
        if (FQuit) {
            FQuit = false;
            return;
        }
        // Work posted while ProcessEvents ran is done before sleeping.
        if (!FPosted.empty())
            continue;
        std::optional<TimePoint> next;
        for (const auto& [id, t] : FTimers)
            if (!next || t.due < *next)
                next = t.due;
        if (next)
            FWake.wait_until(lock, *next);
        else
            FWake.wait(lock);
    }
}

void TTimerLoop::Quit()
{
    {
        std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FWake.notify_all();
}

void Advance(TTimerLoop& loop, TManualClock& clock, std::chrono::milliseconds by)
{
    const TTimerLoop::TimePoint target = clock.Now() + by;
    loop.ProcessEvents();
    // E.g. clock at 0, a timer due at 10 with interval 10, by 25: the clock stops at 10 and at 20
    // to fire, then ends at 25.
    for (auto due = loop.NextDue(); due && *due <= target; due = loop.NextDue()) {
        if (*due > clock.Now())
            clock.Set(*due);
        loop.ProcessEvents();
    }
    clock.Set(target);
    loop.ProcessEvents();
}

} // namespace halvex

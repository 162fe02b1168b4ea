/*
 * Keeps one process-wide list of timers and turns each change of a timer's fields into a start or
 * stop posted to the host, so that system timers are started, killed and fired on the host's main
 * thread. Setters change fields under FCS and call UpdateLocked. The posted StartOnMain checks
 * ShouldRunLocked again, so a stop decided later still wins over an earlier start. Fired finds the
 * timer by its system-timer id under the lock, copies the handler and runs it after the lock is
 * released. A timer's ID doubles as its system-timer id.
 */
#include "Timers.h"

#include <algorithm>
#include <atomic>

namespace halvex {

namespace {

// Starts at 1 so that no timer gets id 0, the value FTimerID holds while a timer is not running.
std::atomic<std::int32_t> gNextTimerID{1};

} // namespace

TTimers& Timers()
{
    // A function-local static, built on first use; the language makes that first construction
    // thread-safe.
    static TTimers timers;
    return timers;
}

std::shared_ptr<ITimerHost> TTimers::SetHost(std::shared_ptr<ITimerHost> host)
{
    std::lock_guard lock(FCS);
    // After the swap, `host` holds the previous host, which is what gets returned.
    std::swap(FHost, host);
    // Timers running on the old host are gone with it.
    for (const Entry& e : FList)
        e.timer->FTimerID = 0;
    // Starts are only posted, so they run on the new host's main thread. With a null new host,
    // UpdateLocked posts nothing and no timer restarts.
    for (const Entry& e : FList) {
        if (e.timer->ShouldRunLocked())
            UpdateLocked(e.id, true);
    }
    return host;
}

std::size_t TTimers::Count() const
{
    std::lock_guard lock(FCS);
    return FList.size();
}

void TTimers::Add(TTimer* timer, std::int32_t id)
{
    std::lock_guard lock(FCS);
    FList.push_back({timer, id});
}

void TTimers::Remove(std::int32_t id)
{
    std::lock_guard lock(FCS);
    // IDs are unique, so at most one entry goes.
    FList.erase(std::remove_if(FList.begin(), FList.end(), [id](const Entry& e) { return e.id == id; }), FList.end());
    // The stop still reaches a timer that already left the list.
    UpdateLocked(id, false);
}

void TTimers::UpdateLocked(std::int32_t id, bool run)
{
    // With no host, a change is dropped here; SetHost posts a start later for each timer that
    // should run.
    if (!FHost)
        return;
    if (run)
        FHost->Post([this, id] { StartOnMain(id); });
    else
        FHost->Post([this, id] { StopOnMain(id); });
}

TTimer* TTimers::FindLocked(std::int32_t id) const
{
    for (const Entry& e : FList)
        if (e.id == id)
            return e.timer;
    return nullptr;
}

void TTimers::StartOnMain(std::int32_t id)
{
    std::lock_guard lock(FCS);
    TTimer* timer = FindLocked(id);
    // A stop decided after this start was posted wins, though its message may come later.
    if (!timer || !timer->ShouldRunLocked() || !FHost)
        return;
    // Starting an id that is already running replaces it, so each posted start after an interval
    // change restarts the count from zero.
    FHost->StartSystemTimer(id, timer->FInterval, [this, id] { Fired(id); });
    timer->FTimerID = id;
}

void TTimers::StopOnMain(std::int32_t id)
{
    std::lock_guard lock(FCS);
    if (FHost)
        FHost->KillSystemTimer(id);
    // The timer may already have left the list in ~TTimer; the kill above still happens.
    if (TTimer* timer = FindLocked(id))
        timer->FTimerID = 0;
}

void TTimers::Fired(std::int32_t timerId)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(FCS);
        // Matches on FTimerID, not the entry id, so a fire still queued after a stop or a SetHost
        // cleared FTimerID finds nothing and runs no handler.
        for (const Entry& e : FList) {
            if (e.timer->FTimerID == timerId) {
                handler = e.timer->FOnTimer;
                break;
            }
        }
    }
    // Runs outside FCS, so the handler may call the timer's setters, which take FCS, without
    // deadlocking.
    if (handler)
        handler();
}

TTimer::TTimer() : FID(gNextTimerID++)
{
    Timers().Add(this, FID);
}

TTimer::~TTimer()
{
    Timers().Remove(FID);
}

bool TTimer::Enabled() const
{
    // Setters on other threads write the fields under the service lock, so reads take it too.
    std::lock_guard lock(Timers().FCS);
    return FEnabled;
}

void TTimer::SetEnabled(bool value)
{
    TTimers& timers = Timers();
    std::lock_guard lock(timers.FCS);
    // An unchanged value posts nothing, so the running countdown is not restarted.
    if (FEnabled == value)
        return;
    FEnabled = value;
    timers.UpdateLocked(FID, ShouldRunLocked());
}

std::uint32_t TTimer::Interval() const
{
    std::lock_guard lock(Timers().FCS);
    return FInterval;
}

void TTimer::SetInterval(std::uint32_t value)
{
    TTimers& timers = Timers();
    std::lock_guard lock(timers.FCS);
    if (FInterval == value)
        return;
    FInterval = value;
    timers.UpdateLocked(FID, ShouldRunLocked());
}

void TTimer::SetOnTimer(std::function<void()> handler)
{
    TTimers& timers = Timers();
    std::lock_guard lock(timers.FCS);
    FOnTimer = std::move(handler);
    // Always posts, because handlers cannot be compared.
    timers.UpdateLocked(FID, ShouldRunLocked());
}

bool TTimer::Running() const
{
    std::lock_guard lock(Timers().FCS);
    // FTimerID changes only on the main thread, so this stays false after SetEnabled(true) until
    // the host has run the posted start.
    return FTimerID != 0;
}

} // namespace halvex

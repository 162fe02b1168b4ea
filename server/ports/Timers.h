#pragma once
// The server's timer service. Timers may be changed from any thread; their starts, stops and events
// all run on the main thread, through the host (ITimerHost) that stands for the main thread's
// message queue: a GUI program hands in a host over its event loop, tests a TTimerLoop on a
// manual clock.
//
// Locks: TTimers::FCS guards the list and every timer's fields; the host's queue lock is taken
// under it (posting keeps the order of changes). A timer's OnTimer runs without any lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace halvex {

class ITimerHost {
public:
    virtual ~ITimerHost() = default;
    // Any thread: runs work on the main thread after everything posted before it. Never fails.
    virtual void Post(std::function<void()> work) = 0;
    // Main thread: (re)starts the periodic system timer id; fire runs on the main thread each
    // time intervalMs pass. A running timer with that id is replaced and counts anew.
    virtual void StartSystemTimer(std::int32_t id, std::uint32_t intervalMs, std::function<void()> fire) = 0;
    // Main thread: stops it; an unknown id is no error.
    virtual void KillSystemTimer(std::int32_t id) = 0;
};

class TTimer;

class TTimers {
public:
    // The host in use; null drops every start (timers never fire). Returns the previous host.
    std::shared_ptr<ITimerHost> SetHost(std::shared_ptr<ITimerHost> host);
    std::size_t Count() const;

private:
    friend class TTimer;
    struct Entry {
        TTimer* timer;
        std::int32_t id;
    };
    void Add(TTimer* timer, std::int32_t id);
    void Remove(std::int32_t id);
    // Under FCS: posts the start or stop that the timer's fields call for.
    void UpdateLocked(std::int32_t id, bool run);
    // Main thread.
    void StartOnMain(std::int32_t id);
    void StopOnMain(std::int32_t id);
    void Fired(std::int32_t timerId);
    TTimer* FindLocked(std::int32_t id) const;

    mutable std::mutex FCS;
    std::vector<Entry> FList;
    std::shared_ptr<ITimerHost> FHost;
};

// The process-wide timer service.
TTimers& Timers();

// One timer: Enabled false and Interval 1000 ms at creation. Setting Enabled or Interval to a new
// value, or setting OnTimer, starts it anew (when enabled, with an interval and a handler) or
// stops it.
class TTimer {
public:
    TTimer();
    // Leaves the list, then stops; an event already under way may still run its handler.
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    std::int32_t ID() const { return FID; }
    bool Enabled() const;
    void SetEnabled(bool value);
    std::uint32_t Interval() const;
    void SetInterval(std::uint32_t value);
    // Runs on the main thread. It must not rely on this timer still existing.
    void SetOnTimer(std::function<void()> handler);
    // The system timer runs (set on the main thread).
    bool Running() const;

private:
    friend class TTimers;
    bool ShouldRunLocked() const { return FEnabled && FInterval != 0 && FOnTimer; }

    const std::int32_t FID;
    std::int32_t FTimerID = 0; // the system timer's id while it runs, else 0
    bool FEnabled = false;
    std::uint32_t FInterval = 1000;
    std::function<void()> FOnTimer;
};

} // namespace halvex

#pragma once
// The driver object on a thread of its own. A network register that stops answering holds a call
// for the driver's whole time-out, many seconds; meanwhile the window must repaint and take its
// cancel button. Each call is handed to the thread in turn, and the caller waits for it with its
// window messages flowing; a cancel ends that wait at once.
#include "LateBound.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace nimbar {

// A call whose wait a cancel ended; also every call made while such a call still runs.
class ECallAbandoned : public std::runtime_error {
public:
    ECallAbandoned();
};

class DriverThread : public LateBoundObject {
public:
    explicit DriverThread(std::unique_ptr<LateBoundObject> object);
    // Never waits for a call given up on: its thread ends, and frees the object, when the driver
    // returns, at the latest as the program ends.
    ~DriverThread() override;
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    // Each runs on the thread; an exception of the object's reaches the caller. A wait longer than
    // a moment lets the caller's window messages run (on the application's thread).
    void Set(std::string_view name, const QVariant& value) override;
    QVariant Get(std::string_view name) override;
    QVariant Call(std::string_view name) override;

    // Ends the waits in progress (a window message handler calls it): their calls raise
    // ECallAbandoned and run on to their end on the thread. Until Resume() every new call raises
    // ECallAbandoned at once, so that the operation that was running unwinds without waiting again;
    // and while a call given up on still runs, so does every call after Resume(): nothing queues
    // behind a register that does not answer.
    void StopWaiting();
    // Calls are made again (a new operation starts).
    void Resume() { fStopped = false; }

    // A call given up on still runs on the thread.
    bool AbandonedCallRuns() const;
    // Waits, with the caller's window messages running, until no call given up on runs, at most the
    // bound; false when one still does (or StopWaiting ended the wait). What must be written after a
    // cancel waits here for the register instead of being refused.
    bool WaitForAbandoned(std::chrono::milliseconds bound);

private:
    using Clock = std::chrono::steady_clock;
    struct Job;
    struct State;
    QVariant Run(std::function<QVariant(LateBoundObject&)> work);
    // Waits for the job; false when StopWaiting ended the wait first.
    bool Wait(const std::shared_ptr<Job>& job);
    // Waits under the state's lock until done() holds, StopWaiting is called or the deadline has
    // passed; the window's messages run meanwhile when the caller is the application's thread.
    bool WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done,
                   Clock::time_point deadline);

    std::shared_ptr<State> fState;
    // Counts StopWaiting calls; a wait ends when it changes.
    unsigned fStopCount = 0;
    bool fStopped = false;
};

} // namespace nimbar

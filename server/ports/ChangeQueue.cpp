/*
 * Turns list change events into queued messages tagged with their source. The handlers capture
 * this, so the queue must outlive their registration, and Drain takes and clears everything under
 * the same mutex that Push uses.
 */
#include "ChangeQueue.h"

namespace halvex {

TChangeQueue::TChangeQueue(std::function<void()> wake) : FWake(std::move(wake)) {}

TListEvent TChangeQueue::PortHandler()
{
    return [this](std::int32_t id, TChangeType type) { Push({TChangeSource::Port, id, type}); };
}

TListEvent TChangeQueue::ClientHandler()
{
    return [this](std::int32_t id, TChangeType type) { Push({TChangeSource::Client, id, type}); };
}

void TChangeQueue::Push(const TChangeMessage& message)
{
    {
        std::lock_guard lock(FMutex);
        FQueue.push_back(message);
    }
    // The wake runs after the lock is released, so the woken side can call Drain at once without
    // waiting on this mutex.
    if (FWake)
        FWake();
}

std::vector<TChangeMessage> TChangeQueue::Drain()
{
    std::lock_guard lock(FMutex);
    std::vector<TChangeMessage> out(FQueue.begin(), FQueue.end());
    FQueue.clear();
    return out;
}

} // namespace halvex

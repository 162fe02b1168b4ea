#pragma once
// A cancel that one thread gives to another thread's waits on descriptors: while it is set, its
// descriptor is readable, so a poll() that watches it too ends at once (and then finds IsSet()
// true). It stays set until cleared, so a cancel given just before a wait begins ends that wait as
// well. Thread-safe.
#include "UniqueFd.h"

#include <atomic>
#include <mutex>

namespace common {

class WaitCancel {
public:
    // Raises std::system_error when the system has no descriptor to spare.
    WaitCancel();
    WaitCancel(const WaitCancel&) = delete;
    WaitCancel& operator=(const WaitCancel&) = delete;

    void Set();
    void Clear();
    bool IsSet() const { return FSet.load(std::memory_order_acquire); }
    // For poll() with POLLIN: readable while set.
    int Fd() const { return FFd.Get(); }

private:
    std::mutex FMutex; // Set and Clear keep the flag and the descriptor in step
    std::atomic<bool> FSet{false};
    UniqueFd FFd;
};

} // namespace common

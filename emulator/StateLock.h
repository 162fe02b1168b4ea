#pragma once
// The lock of a register's files, taken by every process (and every register object) around each
// read and change of them: an advisory lock (flock) on <name>.lock beside the state file. That file
// is never renamed, so all of them lock the same file while the others are replaced.
//
// A register's own lock is kept between its calls while no other process waits for it: a process
// working alone takes it once, not twice a call. A process that wants it says so in the lock file's
// first bytes, shared by all of them, and the holder lets it go at the end of its call (at once when
// it is between calls); a holder with no calls for a moment lets it go as well.
#include "UniqueFd.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace emu {

class StateLock {
public:
    // keep: held between Lock calls as above (a register's lock), or let go at every Unlock.
    explicit StateLock(const std::string& stateFile, bool keep = false);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

    // Waits for the lock; true when it was kept since the last Unlock, so nobody else has changed
    // the files meanwhile. A folder that cannot hold the lock file cannot hold the register's files
    // either: the lock is then not taken, and there is nothing to share.
    bool Lock();
    void Unlock();

private:
    void open();
    void take();
    bool sameFile();
    void letGoLocked();
    bool othersWaiting() const;
    void keeperLoop();

    const std::string stateFile_;
    const std::string file_;
    const bool keep_;
    common::UniqueFd fd_;
    // The count of processes waiting for the lock, in the lock file's first bytes (nullptr: no
    // shared count, so the lock is never kept).
    std::atomic<std::uint32_t>* waiting_ = nullptr;
    std::chrono::steady_clock::time_point checked_{};

    std::mutex mutex_; // what follows, between the calls and the keeper
    std::condition_variable wake_;
    std::thread keeper_;
    bool held_ = false;
    bool inUse_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point lastUse_{};
};

// Holds a StateLock for a scope.
class StateLockHold {
public:
    explicit StateLockHold(StateLock& lock) : lock_(lock) { lock_.Lock(); }
    ~StateLockHold() { lock_.Unlock(); }
    StateLockHold(const StateLockHold&) = delete;
    StateLockHold& operator=(const StateLockHold&) = delete;

private:
    StateLock& lock_;
};

// The lock file of a state file: <folder>/<name>.lock.
std::string LockFileName(const std::string& stateFile);

} // namespace emu

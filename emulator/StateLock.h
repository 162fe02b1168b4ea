#pragma once
// The lock of a register's files, taken by every process (and every register object) around each
// read and change of them: an advisory lock (flock) on <name>.lock beside the state file. That file
// is never renamed or written, so all of them lock the same file while the others are replaced.
#include "UniqueFd.h"

#include <chrono>
#include <string>

namespace emu {

class StateLock {
public:
    explicit StateLock(const std::string& stateFile);
    // Waits for the lock. A folder that cannot hold the lock file cannot hold the register's files
    // either: the lock is then not taken, and there is nothing to share.
    void Lock();
    void Unlock();

private:
    void open();

    std::string stateFile_;
    std::string file_;
    common::UniqueFd fd_;
    std::chrono::steady_clock::time_point checked_{};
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

#pragma once
// Puts a register's log (the database's -wal) into the database on a thread of its own, so that no
// call waits for it: once the log has grown past a bound, first the bulk of it while the calls go on
// (PASSIVE), then the few frames committed meanwhile with the calls held for a moment, waiting for
// readers no longer than a short wait of its own (RESTART, or TRUNCATE once the log's file outgrew
// the size it is kept at), after which the next commit starts the log again from its beginning.
// What it could not finish for another's lock (a reader held open, a program stopped inside a read)
// it tries again, less and less often, until it does. The thread has a connection of its own, made
// as every connection is (RegisterConnection), starts at the first request and is joined when its
// owner goes.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace emu {

// A log that a reader keeps from starting again grows with every change; past this size the changes
// are refused as by a busy register until the reader is gone (RegisterStore).
inline constexpr std::int64_t kMaxLogBytes = std::int64_t{128} << 20;
// The bound in force; for tests, SetMaxLogBytes (0: back to kMaxLogBytes).
std::int64_t MaxLogBytes();
void SetMaxLogBytes(std::int64_t bytes);

class Checkpointer {
public:
    Checkpointer(std::string file, int pageSize);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // After a commit of this process: the log's frames.
    void Committed(int frames);
    // Now, whatever the log's size (a change was refused for it).
    void Wake();
    // At a program's end: the log put into the database and emptied, unless another program holds it
    // beyond a short wait. SQLite empties it when the last connection closes, but two programs
    // ending together each find the other still there.
    static void Finish(const std::string& file);
    // The log's length as the last commit of this process left it, until a checkpoint finished it
    // (its file is kept at its size, so the file's size says nothing of it).
    std::int64_t LogBytes() const { return std::int64_t{frames_.load()} * pageSize_; }

private:
    void request();
    void loop();
    // One checkpoint; false when it could not finish.
    bool run();

    const std::string file_;
    const int pageSize_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    std::chrono::steady_clock::time_point notBefore_{}; // the next run's earliest start
    int asked_ = 0; // the log's frames when the thread was last asked
    std::atomic<int> frames_{0};
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace emu

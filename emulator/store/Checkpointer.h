#pragma once
// Puts a register's log (the database's -wal) into the database on a thread of its own, once the log
// has grown past a bound: SQLite would do it in the call whose commit passes the bound, which then
// waits for the disk twice. The thread has a connection of its own, starts at the first request,
// and is joined when its owner goes. The log starts again from its beginning only at a write that
// finds it all in the database; a register that never rests may not leave the thread that moment,
// so past a larger bound the call finishes the work itself (most of it done by then, so briefly).
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace emu {

class Checkpointer {
public:
    explicit Checkpointer(std::string file);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // The log holds pages pages after a commit: past the bound, it is put into the database soon;
    // true when the committing call is to finish it at once.
    bool Committed(int pages);

private:
    void loop();

    const std::string file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    int asked_ = 0; // the log's pages when the thread was last asked
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace emu

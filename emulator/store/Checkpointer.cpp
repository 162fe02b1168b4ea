#include "Checkpointer.h"

#include "DatabasePlace.h"
#include "RegisterConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <sys/stat.h>

namespace emu {

namespace {

// A log of this many bytes is put into the database (SQLite's own bound, about 4 MB); the thread is
// asked again each time the log grew by half of it.
constexpr int kCheckpointBytes = 4 << 20;
// The checkpoint's wait for the write lock and for readers: the calls it holds meanwhile wait no
// longer than this.
constexpr std::chrono::milliseconds kWait{5};
// After a checkpoint that could not finish: first try again after this, then twice as long, up to the most.
constexpr std::chrono::milliseconds kFirstRetry{20};
constexpr std::chrono::milliseconds kLongestRetry{500};

std::int64_t FileBytes(const std::string& file)
{
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? st.st_size : 0;
}

} // namespace

Checkpointer::Checkpointer(std::string file, int pageSize) : file_(std::move(file)), pageSize_(std::max(512, pageSize)) {}

Checkpointer::~Checkpointer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
}

void Checkpointer::Committed(int frames)
{
    const int bound = kCheckpointBytes / pageSize_;
    frames_ = frames;
    std::lock_guard lock(mutex_);
    if (frames < asked_)
        asked_ = 0; // started again
    if (frames < bound || frames < asked_ + bound / 2)
        return;
    asked_ = frames;
    request();
}

void Checkpointer::Wake()
{
    std::lock_guard lock(mutex_);
    request();
}

void Checkpointer::request()
{
    due_ = true;
    if (!thread_.joinable())
        thread_ = std::thread([this] { loop(); });
    wake_.notify_all();
}

void Checkpointer::loop()
{
    std::unique_lock lock(mutex_);
    std::chrono::milliseconds retry{0};
    for (;;) {
        if (retry.count() == 0)
            wake_.wait(lock, [this] { return due_ || stopping_; });
        else
            wake_.wait_for(lock, retry, [this] { return stopping_; });
        if (stopping_)
            return;
        due_ = false;
        lock.unlock();
        const bool done = run();
        if (done)
            frames_ = 0; // the next commit starts the log again
        lock.lock();
        retry = done ? std::chrono::milliseconds(0) : std::clamp(retry * 2, kFirstRetry, kLongestRetry);
    }
}

bool Checkpointer::run()
{
    try {
        // A connection for each run: one kept open would keep the database's files open while
        // nothing is to be done, and a file removed under the register would linger with it.
        sql::Connection db = OpenRegisterConnection(file_, kWait, false);
        int log = 0, done = 0;
        db.checkpoint(SQLITE_CHECKPOINT_PASSIVE, log, done);
        const int mode = FileBytes(DatabaseWal(file_)) > kKeptLogBytes ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_RESTART;
        return db.checkpoint(mode, log, done) == SQLITE_OK;
    } catch (const sql::Error&) {
        return false; // tried again afresh
    }
}

} // namespace emu

#include "Checkpointer.h"

#include "DatabasePlace.h"
#include "RegisterConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <sys/stat.h>
#include <thread>

namespace emu {

namespace {

// A log of this many bytes is put into the database (a quarter of the bound of the log, at most
// 4 MB); the thread is asked again each time the log grew by half of it. A larger bulk costs a
// longer flush of the disk, which stalls the calls' own writes to the log while it lasts.
constexpr std::int64_t kCheckpointBytes = 4 << 20;

std::atomic<std::int64_t> gMaxLogBytes{kMaxLogBytes};

int CheckpointFrames(int pageSize)
{
    return static_cast<int>(std::min(kCheckpointBytes, MaxLogBytes() / 4) / pageSize);
}
// The bulk is put in while the calls go on, again while a pass had more than this to put in (what
// was committed while the pass before ran), so that the calls are held for few frames.
constexpr int kHeldFrames = 256;
constexpr int kPasses = 8;
// A pass finds the log busy while a commit is being written: looked at again after this.
constexpr std::chrono::microseconds kBusyPause{500};
constexpr int kBusyLooks = 10;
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

void SetMaxLogBytes(std::int64_t bytes)
{
    gMaxLogBytes = bytes > 0 ? bytes : kMaxLogBytes;
}

std::int64_t MaxLogBytes()
{
    return gMaxLogBytes.load();
}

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
    const int bound = CheckpointFrames(pageSize_);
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
    // A change refused for the log's size: not later than a first retry.
    notBefore_ = std::min(notBefore_, std::chrono::steady_clock::now() + kFirstRetry);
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
        wake_.wait(lock, [this] { return due_ || stopping_; });
        wake_.wait_until(lock, notBefore_, [this] { return stopping_ || std::chrono::steady_clock::now() >= notBefore_; });
        if (stopping_)
            return;
        due_ = false;
        lock.unlock();
        const bool done = run();
        if (done)
            frames_ = 0; // the next commit starts the log again
        lock.lock();
        // What could not finish is tried again by itself, less and less often.
        retry = done ? std::chrono::milliseconds(0) : std::clamp(retry * 2, kFirstRetry, kLongestRetry);
        notBefore_ = std::chrono::steady_clock::now() + retry;
        due_ = due_ || !done;
    }
}

bool Checkpointer::run()
{
    try {
        // A connection for each run: one kept open would keep the database's files open while
        // nothing is to be done, and a file removed under the register would linger with it.
        sql::Connection db = OpenRegisterConnection(file_, kWait, false);
        // Only what the last pass left behind is put in with the calls held: never the bulk, also not
        // when a pass found the log busy.
        int log = 0, done = 0, before = -1;
        for (int pass = 0, looks = 0; pass < kPasses;) {
            if (db.checkpoint(SQLITE_CHECKPOINT_PASSIVE, log, done) != SQLITE_OK) {
                if (++looks == kBusyLooks)
                    return false;
                std::this_thread::sleep_for(kBusyPause);
                continue;
            }
            if (before >= 0 && done - before <= kHeldFrames)
                break;
            before = done;
            ++pass;
        }
        const int mode = FileBytes(DatabaseWal(file_)) > kKeptLogBytes ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_RESTART;
        return db.checkpoint(mode, log, done) == SQLITE_OK;
    } catch (const sql::Error&) {
        return false; // tried again afresh
    }
}

void Checkpointer::Finish(const std::string& file)
{
    try {
        sql::Connection db = OpenRegisterConnection(file, kWait, false);
        int log = 0, done = 0;
        db.checkpoint(SQLITE_CHECKPOINT_TRUNCATE, log, done);
    } catch (const sql::Error&) {
    }
}

} // namespace emu

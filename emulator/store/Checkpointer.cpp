#include "Checkpointer.h"

#include "Sqlite.h"

namespace emu {

namespace {

// SQLite's own bound, a log of about 4 MB: the thread is asked each time the log grew by half of it.
constexpr int kLogPages = 1000;
// A log this long is finished by the committing call.
constexpr int kCallPages = 4 * kLogPages;
// A checkpoint waits this long at most for a writer that holds the database; the next commit asks again.
constexpr int kWaitMs = 100;

} // namespace

Checkpointer::Checkpointer(std::string file) : file_(std::move(file)) {}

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

bool Checkpointer::Committed(int pages)
{
    std::lock_guard lock(mutex_);
    if (pages < asked_)
        asked_ = 0; // started again
    if (pages >= kCallPages)
        return true;
    if (pages < kLogPages || pages < asked_ + kLogPages / 2)
        return false;
    asked_ = pages;
    due_ = true;
    if (!thread_.joinable())
        thread_ = std::thread([this] { loop(); });
    wake_.notify_all();
    return false;
}

void Checkpointer::loop()
{
    sql::Connection db;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stopping_; });
        if (stopping_)
            return;
        due_ = false;
        lock.unlock();
        try {
            if (!db) {
                db = sql::Connection(file_, false);
                db.setBusyTimeout(kWaitMs);
            }
            // Passive: no call of any process waits for it.
            db.exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const sql::Error&) {
            db.close(); // tried again, afresh, at the next request
        }
        lock.lock();
    }
}

} // namespace emu

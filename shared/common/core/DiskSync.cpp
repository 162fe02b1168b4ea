#include "DiskSync.h"

#include "UniqueFd.h"

#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace common {

namespace {

void SyncPath(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd || ::fstat(fd.Get(), &st) != 0)
        return; // gone since: nothing of it to keep
    if (S_ISDIR(st.st_mode))
        ::fsync(fd.Get());
    else
        ::fdatasync(fd.Get());
}

class Syncer {
public:
    // What was asked for goes on the disk, and the thread ends with the program or with the library
    // it is part of (a host that unloads the add-in runs this before the code goes).
    ~Syncer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
    }

    void Add(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        const bool first = queued_.empty();
        if (first)
            due_ = std::chrono::steady_clock::now() + kDiskSyncDelay;
        queued_.insert(path);
        if (!thread_.joinable())
            thread_ = std::thread([this] { Loop(); });
        // Told only of a first file: one already queued has the thread waiting for its time, and a
        // wake-up each write would only cost both sides a switch.
        if (first)
            wake_.notify_all();
    }

private:
    void Loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queued_.empty() || stopping_; });
            if (queued_.empty())
                return;
            // The writes of the next moments join this sync.
            wake_.wait_until(lock, due_, [this] { return stopping_; });
            const std::set<std::string> batch = std::move(queued_);
            queued_.clear();
            lock.unlock();
            for (const std::string& path : batch)
                SyncPath(path);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::set<std::string> queued_;
    std::chrono::steady_clock::time_point due_{};
    bool stopping_ = false;
    std::thread thread_;
};

Syncer& TheSyncer()
{
    static Syncer syncer;
    return syncer;
}

} // namespace

void SyncSoon(const std::string& path)
{
    TheSyncer().Add(path);
}

} // namespace common

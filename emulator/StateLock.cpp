#include "StateLock.h"

#include "RegisterFileIo.h"
#include "StateDirectory.h"
#include "StateFileGuard.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;

// A lock file removed and made again by another process is noticed within this time.
constexpr auto kCheckInterval = std::chrono::milliseconds(100);
// How often a kept lock is looked at, and how long it is kept without a call.
constexpr auto kKeeperPoll = std::chrono::milliseconds(1);
constexpr auto kKeptIdle = std::chrono::milliseconds(20);
// The lock file's bytes shared by the processes: the count of those waiting.
constexpr off_t kSharedBytes = 64;

} // namespace

std::string LockFileName(const std::string& stateFile)
{
    return std::filesystem::path(stateFile).replace_extension(".lock").string();
}

StateLock::StateLock(const std::string& stateFile, bool keep)
    : stateFile_(stateFile), file_(LockFileName(stateFile)), keep_(keep)
{
}

StateLock::~StateLock()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (keeper_.joinable())
        keeper_.join();
    std::lock_guard lock(mutex_);
    letGoLocked();
    if (waiting_)
        ::munmap(waiting_, kSharedBytes);
}

void StateLock::open()
{
    if (waiting_) {
        ::munmap(waiting_, kSharedBytes);
        waiting_ = nullptr;
    }
    held_ = false; // a lock on the file closed goes with it
    MakeStateFolder(stateFile_);
    fd_.Reset(::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    checked_ = Clock::now();
    struct stat st {};
    if (!fd_ || ::fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (st.st_size < kSharedBytes && ::ftruncate(fd_.Get(), kSharedBytes) != 0)
        return;
    void* shared = ::mmap(nullptr, kSharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.Get(), 0);
    if (shared != MAP_FAILED)
        waiting_ = static_cast<std::atomic<std::uint32_t>*>(shared);
}

// Another process locking a new lock file in the old one's place would not wait for this one.
bool StateLock::sameFile()
{
    struct stat st {};
    return ::lstat(file_.c_str(), &st) == 0 && IdOf(st) == IdOf(fd_.Get());
}

void StateLock::take()
{
    if (!fd_)
        open();
    for (int attempt = 0; fd_ && attempt < 2; ++attempt) {
        if (waiting_)
            waiting_->fetch_add(1);
        while (::flock(fd_.Get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        if (waiting_)
            waiting_->fetch_sub(1);
        held_ = true;
        const auto now = Clock::now();
        if (now - checked_ < kCheckInterval)
            return;
        checked_ = now;
        if (sameFile())
            return;
        open();
    }
}

bool StateLock::Lock()
{
    HoldStateFileReports();
    std::unique_lock lock(mutex_);
    inUse_ = true;
    if (held_) {
        const auto now = Clock::now();
        if (now - checked_ < kCheckInterval)
            return true;
        checked_ = now;
        if (sameFile())
            return true;
        open();
    }
    take();
    if (held_ && keep_ && waiting_ && !keeper_.joinable())
        keeper_ = std::thread([this] { keeperLoop(); });
    lock.unlock();
    wake_.notify_all();
    return false;
}

void StateLock::Unlock()
{
    {
        std::lock_guard lock(mutex_);
        inUse_ = false;
        lastUse_ = Clock::now();
        if (!keep_ || !waiting_ || othersWaiting())
            letGoLocked();
    }
    ReleaseStateFileReports();
}

bool StateLock::othersWaiting() const
{
    return waiting_ && waiting_->load() != 0;
}

void StateLock::letGoLocked()
{
    if (held_ && fd_)
        ::flock(fd_.Get(), LOCK_UN);
    held_ = false;
}

// Between calls, the kept lock goes as soon as another process waits for it, or after a moment
// without calls.
void StateLock::keeperLoop()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!held_) {
            wake_.wait(lock);
            continue;
        }
        wake_.wait_for(lock, kKeeperPoll);
        if (held_ && !inUse_ && (othersWaiting() || Clock::now() - lastUse_ >= kKeptIdle))
            letGoLocked();
    }
}

} // namespace emu

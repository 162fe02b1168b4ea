#include "StateLock.h"

#include "RegisterFileIo.h"
#include "StateDirectory.h"
#include "StateFileGuard.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>

namespace emu {

namespace {

// A lock file removed and made again by another process is noticed within this time.
constexpr auto kCheckInterval = std::chrono::milliseconds(100);

} // namespace

std::string LockFileName(const std::string& stateFile)
{
    return std::filesystem::path(stateFile).replace_extension(".lock").string();
}

StateLock::StateLock(const std::string& stateFile) : stateFile_(stateFile), file_(LockFileName(stateFile)) {}

void StateLock::open()
{
    MakeStateFolder(stateFile_);
    fd_.Reset(::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    checked_ = std::chrono::steady_clock::now();
}

void StateLock::Lock()
{
    HoldStateFileReports();
    if (!fd_)
        open();
    for (int attempt = 0; fd_ && attempt < 2; ++attempt) {
        while (::flock(fd_.Get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - checked_ < kCheckInterval)
            return;
        checked_ = now;
        // Another process locking a new lock file in the old one's place would not wait for this one.
        struct stat st {};
        const FileId mine = IdOf(fd_.Get());
        if (::lstat(file_.c_str(), &st) == 0 &&
            FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)} == mine)
            return;
        open();
    }
}

void StateLock::Unlock()
{
    if (fd_)
        ::flock(fd_.Get(), LOCK_UN);
    ReleaseStateFileReports();
}

} // namespace emu

/*
 * Reads and writes a register's files by position, looping over partial transfers and interrupted
 * calls, identifies a file by device and inode, and replaces a file with a temporary one written
 * beside it and renamed over it. WriteNewFile is a TempFile followed by RenameIntoPlace, and
 * SyncFolderOf then puts that rename on the disk. Failures raise common::EFOpenError through
 * Raise.
 */
#include "RegisterFileIo.h"

#include "FileUtils.h"
#include "LangUtils.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace emu {

namespace {

[[noreturn]] void Raise(const char* text, const std::string& file, int error)
{
    // The localized text, the quoted file name and the system's message for the error number.
    throw common::EFOpenError(common::GetRes(text) + " \"" + file + "\". " + std::generic_category().message(error));
}

} // namespace

FileId IdOf(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return IdOf(st);
}

FileId IdOf(const struct stat& st)
{
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

common::UniqueFd OpenForAppending(const std::string& file)
{
    common::UniqueFd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    // Refused for permission or a read-only file system, it is opened for reading only; any other
    // failure, such as a missing file, gives an empty descriptor.
    if (!fd && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd.Reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return fd;
}

std::string ReadAt(int fd, std::uint64_t offset, std::size_t length, const std::string& file)
{
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Raise("Не удается прочитать файл", file, errno);
        // End of file: 100 bytes asked at offset 950 of a 1000-byte file return 50.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

void WriteAt(int fd, std::uint64_t offset, std::string_view bytes, const std::string& file)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of nothing counts as a full disk, so the loop cannot spin.
        if (n <= 0)
            Raise("Не удается записать файл", file, n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

TempFile::TempFile(const std::string& file, std::string_view text, bool durable) : file_(file)
{
    static std::atomic<unsigned> counter{0};
    // Unique per process and per call, as "state.tmp4321.0"; O_EXCL refuses an existing name and
    // O_NOFOLLOW a link there.
    temp_ = file + ".tmp" + std::to_string(::getpid()) + '.' + std::to_string(counter++);
    fd_.Reset(::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd_) {
        temp_.clear();
        Raise("Не удается создать файл", file, errno);
    }
    WriteAt(fd_.Get(), 0, text, file);
    if (durable && ::fsync(fd_.Get()) != 0)
        Raise("Не удается записать файл", file, errno);
}

TempFile::~TempFile()
{
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

common::UniqueFd TempFile::RenameIntoPlace()
{
    // A folder in the file's place is refused here, and the temporary file goes.
    if (::rename(temp_.c_str(), file_.c_str()) != 0)
        Raise("Не удается записать файл", file_, errno);
    // Cleared so the destructor does not remove the file now under the real name; the descriptor
    // returned refers to it.
    temp_.clear();
    return std::move(fd_);
}

common::UniqueFd WriteNewFile(const std::string& file, std::string_view text, bool durable)
{
    TempFile temp(file, text, durable);
    return temp.RenameIntoPlace();
}

void SyncFolderOf(const std::string& file)
{
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // A bare file name's folder is the current one; failing to open or sync it is ignored.
    common::UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.Get());
}

} // namespace emu

/*
 * Writes and reads the documents file with positioned system calls on a descriptor held by
 * UniqueFd. Interrupted calls are retried, and each call loops until the whole span is moved,
 * since pwrite and pread may move fewer bytes than asked. Any other failure becomes a
 * common::EFOpenError carrying the GetRes text, the quoted file name and the system's message for
 * the error number.
 */
#include "DocumentFile.h"

#include "FileUtils.h"
#include "LangUtils.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace emu {

namespace {

[[noreturn]] void RaiseDocumentFileError(const char* text, const std::string& file, int error)
{
    throw common::EFOpenError(common::GetRes(text) + " \"" + file + "\". " + std::generic_category().message(error));
}

} // namespace

bool WriteDocumentFile(const std::string& file, std::uint64_t offset, std::string_view bytes)
{
    const char* kCannotWrite = "Не удается записать файл";
    // With O_CREAT and mode 0600, a missing file is made, readable and writable by its owner only.
    common::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (fd.Get() < 0)
        RaiseDocumentFileError("Не удается создать файл", file, errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        RaiseDocumentFileError(kCannotWrite, file, errno);
    // The size is checked before any byte is written. A file created just now has size 0, so it
    // can only take a write at offset 0.
    if (static_cast<std::uint64_t>(st.st_size) < offset)
        return false; // removed or cut since: what it held before offset is not there
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves no bytes is reported as ENOSPC, so the loop cannot spin without
        // moving forward.
        if (n <= 0)
            RaiseDocumentFileError(kCannotWrite, file, n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    // The state file that names these bytes is written next: they reach the disk first.
    if (::ftruncate(fd.Get(), static_cast<off_t>(offset + bytes.size())) != 0 || ::fdatasync(fd.Get()) != 0)
        RaiseDocumentFileError(kCannotWrite, file, errno);
    return true;
}

std::optional<std::string> ReadDocumentFile(const std::string& file, std::uint64_t bytes)
{
    const char* kCannotRead = "Не удается прочитать файл";
    // A length of 0 returns empty text without opening the file, so a missing file does not matter
    // then.
    if (bytes == 0)
        return std::string(); // the state names none: whatever is there is not its
    common::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        RaiseDocumentFileError(kCannotRead, file, errno);
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        RaiseDocumentFileError(kCannotRead, file, errno);
    // Anything that is not a regular file, such as a directory with this name, is raised as EISDIR
    // rather than read.
    if (!S_ISREG(st.st_mode))
        RaiseDocumentFileError(kCannotRead, file, EISDIR);
    if (static_cast<std::uint64_t>(st.st_size) < bytes)
        return std::nullopt;
    std::string text(bytes, '\0');
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::pread(fd.Get(), text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseDocumentFileError(kCannotRead, file, errno);
        // End of file before the length is reached means the file shrank after fstat, so the
        // result is the same as for a short file.
        if (n == 0)
            return std::nullopt; // cut since it was looked at
        done += static_cast<std::size_t>(n);
    }
    return text;
}

} // namespace emu

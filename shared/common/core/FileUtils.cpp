#include "FileUtils.h"

#include "LangUtils.h"
#include "UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace common {

namespace {

[[noreturn]] void RaiseOpenError(const std::string& text, const std::string& fileName, const std::string& reason)
{
    throw EFOpenError(text + " \"" + fileName + "\". " + reason);
}

[[noreturn]] void RaiseOpenError(const std::string& text, const std::string& fileName, int error)
{
    RaiseOpenError(text, fileName, std::generic_category().message(error));
}

// Whether the file or folder may be written: the system's check, and the owner's own write bit,
// which the superuser's check passes over.
bool MayWrite(const std::string& path, const struct stat& st)
{
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) return false;
    return ::access(path.c_str(), W_OK) == 0;
}

void WriteAll(int fd, std::string_view data, const std::function<void(int)>& fail)
{
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string MoveFileAside(const std::string& file, const std::string& why)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file + "." + why + "-" + stamp;
    for (int n = 0; n < 100; ++n) {
        const std::string name = n == 0 ? base : base + '-' + std::to_string(n);
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0 || errno != ENOENT) continue;
        return ::rename(file.c_str(), name.c_str()) == 0 ? name : std::string();
    }
    return {};
}

std::string GetModuleFileName()
{
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2); // the link may have been cut: try again with room to spare
    }
}

std::string GetLongFileName(const std::string& path)
{
    return path;
}

std::string GetModulePath()
{
    const std::string file = GetLongFileName(GetModuleFileName());
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
}

namespace {

// At most limit bytes from fd; sizeHint reserves the room a regular file needs.
std::string ReadUpTo(int fd, const std::string& fileName, std::size_t limit, std::size_t sizeHint)
{
    std::string data;
    data.reserve(std::min(sizeHint, limit));
    char buffer[64 * 1024];
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - data.size()));
        if (n == 0) break;
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            RaiseOpenError(GetRes("Не удается прочитать файл"), fileName, error);
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

} // namespace

std::string ReadFileData(const std::string& fileName)
{
    // errno is taken before GetRes runs, which may change it.
    auto cannotOpen = [&](int error) { RaiseOpenError(GetRes("Не удается открыть файл"), fileName, error); };
    UniqueFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) cannotOpen(errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) cannotOpen(errno);
    if (S_ISDIR(st.st_mode)) cannotOpen(EISDIR);
    const std::size_t size = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    return ReadUpTo(fd.Get(), fileName, std::string().max_size(), size);
}

std::string ReadFileData(const std::string& fileName, std::size_t maxSize)
{
    auto cannotOpen = [&](int error) { RaiseOpenError(GetRes("Не удается открыть файл"), fileName, error); };
    auto notAFile = [&] { RaiseOpenError(GetRes("Не удается открыть файл"), fileName, GetRes("Это не обычный файл")); };
    // A pipe, a device or a folder is refused before it is opened: opening a pipe that nobody
    // writes waits for a writer, and opening a device may act on it.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) cannotOpen(errno);
    if (S_ISDIR(st.st_mode)) cannotOpen(EISDIR);
    if (!S_ISREG(st.st_mode)) notAFile();
    // Without waiting all the same, for a name that became a pipe meanwhile.
    UniqueFd fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) cannotOpen(errno);
    if (::fstat(fd.Get(), &st) != 0) cannotOpen(errno);
    if (!S_ISREG(st.st_mode)) notAFile();
    const std::size_t limit = maxSize < std::string().max_size() ? maxSize + 1 : maxSize;
    return ReadUpTo(fd.Get(), fileName, limit, static_cast<std::size_t>(st.st_size));
}

std::string ResolveFileLinks(const std::string& fileName)
{
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') {
            const auto slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        path = target;
    }
    RaiseOpenError(GetRes("Не удается открыть файл"), fileName, ELOOP);
}

void WriteFileData(const std::string& fileName, std::string_view data, unsigned newFileMode)
{
    FileWriter writer(fileName, newFileMode);
    writer.Append(data);
    writer.Commit();
}

FileWriter::FileWriter(const std::string& fileName, unsigned newFileMode) : fileName_(fileName)
{
    // Through a symbolic link to its target: renaming over the link would replace it by a plain file.
    target_ = ResolveFileLinks(fileName);
    struct stat targetStat {};
    const bool exists = ::stat(target_.c_str(), &targetStat) == 0 && S_ISREG(targetStat.st_mode);
    // A read-only file stays as it is: a rename would replace it where a write is refused.
    if (exists && !MayWrite(target_, targetStat))
        RaiseOpenError(GetRes("Не удается записать файл"), fileName, EACCES);
    const auto slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    struct stat folderStat {};
    const bool folderWritable = ::stat(folder.c_str(), &folderStat) == 0 && MayWrite(folder, folderStat);
    // A file that may be written in a folder that may not: no temporary file can be made beside it.
    if (exists && !folderWritable)
        return;
    if (!folderWritable) RaiseOpenError(GetRes("Не удается создать файл"), fileName, EACCES);
    // A name of this process and call, made with the usual permissions (mkstemp would make it private).
    static std::atomic<unsigned> counter{0};
    const std::string temp = target_ + ".tmp" + std::to_string(::getpid()) + '.' + std::to_string(counter++);
    fd_.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(newFileMode & 0777)));
    if (!fd_) {
        const int error = errno;
        if (exists && (error == EACCES || error == EROFS || error == EPERM))
            return;
        RaiseOpenError(GetRes("Не удается создать файл"), fileName, error);
    }
    temp_ = temp;
    // The file replaced keeps its mode: a private file must not become readable by a rewrite.
    if (exists && ::fchmod(fd_.Get(), targetStat.st_mode & 07777) != 0) Fail(errno);
}

FileWriter::~FileWriter()
{
    fd_.Reset();
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void FileWriter::Fail(int error)
{
    fd_.Reset();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    RaiseOpenError(GetRes("Не удается записать файл"), fileName_, error);
}

void FileWriter::Append(std::string_view data)
{
    if (temp_.empty()) {
        inPlace_.append(data);
        return;
    }
    WriteAll(fd_.Get(), data, [this](int error) { Fail(error); });
}

void FileWriter::Commit()
{
    auto fail = [this](int error) { Fail(error); };
    if (temp_.empty()) {
        fd_.Reset(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!fd_) fail(errno);
        WriteAll(fd_.Get(), inPlace_, fail);
    }
    if (::fsync(fd_.Get()) != 0) fail(errno);
    if (::close(fd_.Release()) != 0) fail(errno);
    if (!temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
    committed_ = true;
}

} // namespace common

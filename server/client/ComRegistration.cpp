/*
 * Works out where this user's client finds the server: the local socket path in a private runtime
 * folder, and one registration file per class identifier under the user's data folder.
 * WriteRegistration and RemoveRegistration keep those files; ReadRegistration parses one back
 * through the same section and keys. Before parsing, ReadOwnFile rejects any file that this user
 * does not own or that others may change.
 */
#include "ComRegistration.h"

#include "DriverTypes.h"
#include "FileUtils.h"
#include "Socket.h"
#include "IniText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace halvex {

namespace {

// WriteRegistration writes into this section and ReadRegistration reads from it.
constexpr const char* kSection = "Class";

// $name when it is an absolute path, else the fallback.
std::string EnvFolder(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // An empty or relative value gives the fallback, so no path depends on the current folder; for
    // example "run/user" is ignored.
    if (value && value[0] == '/')
        return value;
    return fallback;
}

// The registration file's text, read only when this user owns it and no one else may change it:
// the client runs the program it names. Nullopt when there is none.
std::optional<std::string> ReadOwnFile(const std::string& file)
{
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, so the checks below judge the file itself.
    // O_NONBLOCK keeps open from hanging on a FIFO, which S_ISREG then rejects.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            throw EConnectionError(file + ": registration file is a symbolic link; the server it names is not started");
        throw EConnectionError(file + ": registration file cannot be read", errno);
    }
    struct stat st {};
    // The descriptor is checked rather than the name, so the file that is checked is the file that
    // is read.
    const bool statted = ::fstat(fd, &st) == 0;
    std::string reason;
    if (!statted || !S_ISREG(st.st_mode))
        reason = "is not a plain file";
    else if (st.st_uid != ::getuid())
        reason = "belongs to user " + std::to_string(st.st_uid) + ", not to this user";
    else if ((st.st_mode & 022) != 0)
        reason = "may be changed by other users";
    std::string text;
    if (reason.empty()) {
        char buffer[4096];
        ssize_t n = 0;
        // The size test runs after each read, so the text can pass 64 KiB by at most one buffer
        // before reading stops. A read error also ends the loop, keeping what was read so far.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 64 * 1024)
            text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    // The throw comes after close so that the descriptor is not left open.
    if (!reason.empty())
        throw EConnectionError(file + ": registration file " + reason + "; the server it names is not started");
    return text;
}

} // namespace

std::string LocalServerSocketPath()
{
    std::string folder = EnvFolder("XDG_RUNTIME_DIR", "");
    // For example, with no usable XDG_RUNTIME_DIR and uid 1000 the folder is /tmp/lorvik-1000.
    folder = folder.empty() ? "/tmp/lorvik-" + std::to_string(::getuid()) : folder + "/lorvik";
    ::mkdir(folder.c_str(), 0700);
    // The mkdir result is not checked; an existing folder passes only these tests. lstat does not
    // follow a link, so a link to a folder fails S_ISDIR.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        throw EConnectionError(folder + ": not a private folder of this user");
    return folder + "/halvex.sock";
}

std::string RegistrationFileName(const TGuid& classID)
{
    return common::UserDataHome() + "/Lorvik/classes/" + classID.ToString() + ".ini";
}

void WriteRegistration(const TGuid& classID, const TClassRegistration& r)
{
    const std::string file = RegistrationFileName(classID);
    std::error_code ec;
    // A failure here is ignored and shows up as the write failing below.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string text;
    text = common::WriteIniValue(text, kSection, "ClassID", r.ClassID);
    text = common::WriteIniValue(text, kSection, "ProgID", r.ProgID);
    text = common::WriteIniValue(text, kSection, "Description", r.Description);
    text = common::WriteIniValue(text, kSection, "Server", r.ServerPath);
    text = common::WriteIniValue(text, kSection, "TypeLib", r.TypeLib);
    // Mode 0644 grants no group or other write, so ReadOwnFile accepts the file.
    common::WriteFileData(file, text, 0644);
}

bool RemoveRegistration(const TGuid& classID)
{
    std::error_code ec;
    // This returns false both for a missing file and for an error, which goes into ec instead of
    // being thrown.
    return std::filesystem::remove(RegistrationFileName(classID), ec);
}

std::optional<TClassRegistration> ReadRegistration(const TGuid& classID)
{
    const std::optional<std::string> own = ReadOwnFile(RegistrationFileName(classID));
    if (!own)
        return std::nullopt;
    const std::string& text = *own;
    // A missing key reads as empty text.
    auto value = [&](const char* key) { return common::ReadIniValue(text, kSection, key).value_or(""); };
    TClassRegistration r{value("ClassID"), value("ProgID"), value("Description"), value("Server"), value("TypeLib")};
    // A file whose ClassID key differs from the identifier it is named after counts as no
    // registration.
    if (r.ClassID != classID.ToString())
        return std::nullopt;
    return r;
}

} // namespace halvex

#include "DriverTypes.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace common {

namespace {

// $name when it is an absolute path (the base-directory rules ignore a relative value), else the fallback.
std::string XdgFolder(const char* name, const char* underHome)
{
    if (const char* xdg = std::getenv(name); xdg && xdg[0] == '/') return xdg;
    return UserHomeFolder() + underHome;
}

// A file beside the program may be anyone's to write: the copy is its owner's only, made new where
// nothing is (a link there is not followed), and removed again when it could not be made whole.
void CopyForOwner(const std::string& from, const std::string& to)
{
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return;
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        bool written = n >= 0;
        for (ssize_t done = 0; written && done < n;) {
            const ssize_t w = ::write(out.Get(), buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            written = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!written) {
            ::unlink(to.c_str());
            return;
        }
        if (n == 0) return;
    }
}

} // namespace

std::string UserHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // A service or a process started with an empty environment: the account's own folder, never a
    // folder that every user writes to.
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::string UserConfigHome()
{
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string UserDataHome()
{
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string GetUserLorvikPath()
{
    std::string path = UserDataHome();
    while (!path.empty() && path.back() == '/') path.pop_back();
    path += "/LORVIK/Vontel";
    std::error_code ignored; // a folder that cannot be made shows up when a file in it is written
    std::filesystem::create_directories(path, ignored);
    return path;
}

std::string UserDataFile(const std::string& name, const std::string& formerFile)
{
    const std::string file = GetUserLorvikPath() + '/' + name;
    std::error_code ec;
    if (!formerFile.empty() && !std::filesystem::exists(std::filesystem::symlink_status(file, ec)) &&
        std::filesystem::is_regular_file(formerFile, ec))
        CopyForOwner(formerFile, file);
    return file;
}

} // namespace common

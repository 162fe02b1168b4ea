#include "DriverTypes.h"

#include <cstdlib>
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
    if (!formerFile.empty() && !std::filesystem::exists(file, ec) && std::filesystem::is_regular_file(formerFile, ec))
        std::filesystem::copy_file(formerFile, file, std::filesystem::copy_options::skip_existing, ec);
    return file;
}

} // namespace common

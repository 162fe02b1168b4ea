#include "DriverTypes.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace common {

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string DataHome()
{
    // The base-directory rules ignore a relative value.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    return HomeFolder() + "/.local/share";
}

} // namespace

std::string GetUserLorvikPath()
{
    std::string path = DataHome();
    while (!path.empty() && path.back() == '/') path.pop_back();
    path += "/LORVIK/Vontel";
    std::error_code ignored; // a folder that cannot be made shows up when a file in it is written
    std::filesystem::create_directories(path, ignored);
    return path;
}

} // namespace common

#include "AddInLog.h"

#include "DriverTypes.h"
#include "LogFile.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pindrel {

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Creates every missing folder of `path`'s parent, readable by the owner only.
bool MakeParentFolders(const std::string& path)
{
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string folder = path.substr(0, pos);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

std::string AddInLogFileName()
{
    std::string name = Env(kLogFileVariable);
    if (!name.empty())
        return name;
    std::string state = Env("XDG_STATE_HOME");
    // Relative values are invalid by the XDG rules and would point into the host's working folder.
    if (state.empty() || state.front() != '/') {
        const std::string home = common::UserHomeFolder();
        if (home.empty() || home.front() != '/')
            return {};
        state = home + "/.local/state";
    }
    return state + "/Lorvik/pindrel.log";
}

void SwitchLogOn()
{
    const std::string name = AddInLogFileName();
    if (name.empty())
        return;
    common::TLogFile& log = common::GetLogFile();
    if (log.Enabled() && log.FileName() == name)
        return;
    MakeParentFolders(name);
    log.SetFileName(name);
    log.SetEnabled(true);
}

} // namespace pindrel

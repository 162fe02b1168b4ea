/*
 * Finds the folder that holds state files: a folder set in-process wins, then an absolute path in
 * LORVIK_EMULATOR_DIR, then the user's folder plus "/emulator".
 */
#include "StateDirectory.h"

#include "DriverTypes.h"

#include <cstdlib>
#include <mutex>

namespace emu {

namespace {
std::mutex gMutex;
std::string gFolder;
} // namespace

std::string StateDirectory()
{
    {
        std::lock_guard lock(gMutex);
        if (!gFolder.empty())
            return gFolder;
    }
    // A relative path in the variable is ignored.
    if (const char* env = std::getenv("LORVIK_EMULATOR_DIR"); env && env[0] == '/')
        return env;
    return common::GetUserLorvikPath() + "/emulator";
}

void SetStateDirectory(std::string folder)
{
    std::lock_guard lock(gMutex);
    gFolder = std::move(folder);
}

std::string StateFileName(const std::string& name)
{
    return StateDirectory() + "/" + name + ".state";
}

} // namespace emu

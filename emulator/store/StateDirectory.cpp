/*
 * Works out the folder that holds the registers' databases and prepares their files: a folder set
 * at run time wins over $LORVIK_EMULATOR_DIR, which wins over the per-user default.
 */
#include "StateDirectory.h"

#include "DriverTypes.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>

namespace emu {

namespace {
std::mutex gMutex;
std::string gFolder;

std::string DefaultStateDirectory()
{
    return common::GetUserLorvikPath() + "/emulator";
}

} // namespace

std::string StateDirectory()
{
    {
        std::lock_guard lock(gMutex);
        if (!gFolder.empty())
            return gFolder;
    }
    // Only an absolute path is taken from the environment; a relative or empty value falls back to
    // the default.
    if (const char* env = std::getenv("LORVIK_EMULATOR_DIR"); env && env[0] == '/')
        return env;
    return DefaultStateDirectory();
}

void SetStateDirectory(std::string folder)
{
    std::lock_guard lock(gMutex);
    gFolder = std::move(folder);
}

std::string DatabaseFileName(const std::string& name)
{
    return StateDirectory() + "/" + name + ".db";
}

void MakeStateFolder(const std::string& stateFile)
{
    const std::filesystem::path folder = std::filesystem::path(stateFile).parent_path();
    if (folder.empty())
        return;
    std::filesystem::path level;
    // Walks the path one level at a time, root first, so every missing level is made; mkdir
    // failing on an existing level is ignored.
    for (const auto& part : folder) {
        level /= part;
        ::mkdir(level.c_str(), 0700); // an existing level keeps its mode
    }
    // A folder an earlier run made readable by everyone, where the user did not choose it.
    if (folder == std::filesystem::path(DefaultStateDirectory()))
        ::chmod(folder.c_str(), 0700);
}

void MakeStateFilePrivate(const std::string& stateFile)
{
    struct stat st {};
    // Only a regular file owned by this user with any group or other bits loses them; its owner
    // bits stay as they were.
    if (::stat(stateFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0 &&
        st.st_uid == ::getuid())
        ::chmod(stateFile.c_str(), st.st_mode & 0700);
}

} // namespace emu

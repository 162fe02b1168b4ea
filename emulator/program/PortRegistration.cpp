#include "PortRegistration.h"

#include "EError.h"
#include "FileUtils.h"
#include "IniText.h"
#include "PortMap.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace emu {

namespace {

std::string Content(const std::string& mapFile)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(mapFile, ec))
        return {};
    try {
        return common::ReadFileData(mapFile);
    } catch (const common::EError&) {
        return {};
    }
}

std::optional<std::string> Entry(const std::string& mapFile, int comNumber)
{
    return common::ReadIniValue(Content(mapFile), "Ports", "COM" + std::to_string(comNumber));
}

bool OnlyBlanks(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Emulators starting and ending at once read, check and write the map one at a time: the lock is
// on the map's folder, as the map itself is replaced by a rename at each write.
class MapLock {
public:
    explicit MapLock(const std::string& mapFile)
    {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(mapFile).parent_path();
        std::filesystem::create_directories(folder, ec);
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~MapLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MapLock(const MapLock&) = delete;
    MapLock& operator=(const MapLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

PortRegistration::PortRegistration(std::string mapFile, int comNumber, std::string path)
    : mapFile_(std::move(mapFile)), comNumber_(comNumber), path_(std::move(path))
{
    const MapLock lock(mapFile_);
    previous_ = Entry(mapFile_, comNumber_);
    common::PortMap(mapFile_).SetTarget(comNumber_, path_);
}

PortRegistration::~PortRegistration()
{
    const MapLock lock(mapFile_);
    if (Entry(mapFile_, comNumber_) != path_)
        return;
    std::string restore = previous_.value_or("");
    const common::PortTarget before = common::PortMap::ParseTarget(comNumber_, restore);
    std::error_code ec;
    if (before.kind == common::PortTarget::Kind::Device && !restore.empty() && !std::filesystem::exists(before.path, ec))
        restore.clear();
    try {
        common::PortMap(mapFile_).SetTarget(comNumber_, restore);
        // A map left with nothing in it is no map at all.
        if (OnlyBlanks(Content(mapFile_)))
            std::filesystem::remove(mapFile_, ec);
    } catch (const common::EError&) {
        // The map stays pointing at a path that is gone; opening it reports the port unavailable.
    }
}

} // namespace emu

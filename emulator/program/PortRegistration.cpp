#include "PortRegistration.h"

#include "EError.h"
#include "FileUtils.h"
#include "IniText.h"
#include "PortMap.h"

#include <filesystem>

namespace emu {

namespace {

std::string EntryText(const std::string& mapFile, int comNumber)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(mapFile, ec))
        return {};
    try {
        return common::ReadIniValue(common::ReadFileData(mapFile), "Ports", "COM" + std::to_string(comNumber)).value_or("");
    } catch (const common::EError&) {
        return {};
    }
}

} // namespace

PortRegistration::PortRegistration(std::string mapFile, int comNumber, std::string path)
    : mapFile_(std::move(mapFile)), comNumber_(comNumber), path_(std::move(path)),
      previous_(EntryText(mapFile_, comNumber_))
{
    common::PortMap(mapFile_).SetTarget(comNumber_, path_);
}

PortRegistration::~PortRegistration()
{
    if (EntryText(mapFile_, comNumber_) != path_)
        return;
    try {
        common::PortMap(mapFile_).SetTarget(comNumber_, previous_);
    } catch (const common::EError&) {
        // The map stays pointing at a path that is gone; opening it reports the port unavailable.
    }
}

} // namespace emu

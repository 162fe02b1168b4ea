#include "ComRegistration.h"

#include "FileUtils.h"
#include "Socket.h"
#include "IniText.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace halvex {

namespace {

constexpr const char* kSection = "Class";

// $name when it is an absolute path, else the fallback.
std::string EnvFolder(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    if (value && value[0] == '/')
        return value;
    return fallback;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && home[0] ? home : "/tmp";
}

} // namespace

std::string LocalServerSocketPath()
{
    std::string folder = EnvFolder("XDG_RUNTIME_DIR", "");
    folder = folder.empty() ? "/tmp/lorvik-" + std::to_string(::getuid()) : folder + "/lorvik";
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        throw EConnectionError(folder + ": not a private folder of this user");
    return folder + "/halvex.sock";
}

std::string RegistrationFileName(const TGuid& classID)
{
    const std::string data = EnvFolder("XDG_DATA_HOME", HomeFolder() + "/.local/share");
    return data + "/Lorvik/classes/" + classID.ToString() + ".ini";
}

void WriteRegistration(const TGuid& classID, const TClassRegistration& r)
{
    const std::string file = RegistrationFileName(classID);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string text;
    text = common::WriteIniValue(text, kSection, "ClassID", r.ClassID);
    text = common::WriteIniValue(text, kSection, "ProgID", r.ProgID);
    text = common::WriteIniValue(text, kSection, "Description", r.Description);
    text = common::WriteIniValue(text, kSection, "Server", r.ServerPath);
    text = common::WriteIniValue(text, kSection, "TypeLib", r.TypeLib);
    common::WriteFileData(file, text);
}

bool RemoveRegistration(const TGuid& classID)
{
    std::error_code ec;
    return std::filesystem::remove(RegistrationFileName(classID), ec);
}

std::optional<TClassRegistration> ReadRegistration(const TGuid& classID)
{
    std::string text;
    try {
        text = common::ReadFileData(RegistrationFileName(classID));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    auto value = [&](const char* key) { return common::ReadIniValue(text, kSection, key).value_or(""); };
    TClassRegistration r{value("ClassID"), value("ProgID"), value("Description"), value("Server"), value("TypeLib")};
    if (r.ClassID != classID.ToString())
        return std::nullopt;
    return r;
}

} // namespace halvex

/*
 * Resolves COM numbers through the [Ports] section of an INI file, rereading the file through
 * content() on each call and parsing the COMn entry with ParseTarget. SetTarget checks a value
 * before it rewrites the file; PortNumbers checks every number from 1 to 256 against a single read
 * of the text.
 */
#include "PortMap.h"

#include "DriverTypes.h"
#include "EError.h"
#include "FileUtils.h"
#include "IniText.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace common {

namespace {

constexpr const char* kSection = "Ports";

bool ValidVirtualName(const std::string& name)
{
    // Names are capped at 64 bytes, and a leading '.' is refused, which also keeps out "." and
    // "..".
    if (name.empty() || name.size() > 64 || name.front() == '.')
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

std::string Key(int number)
{
    return "COM" + std::to_string(number);
}

} // namespace

std::string PortMap::DefaultFileName()
{
    return UserConfigHome() + "/Lorvik/ports.ini";
}

PortMap::PortMap(std::string fileName) : fileName_(std::move(fileName)) {}

// A missing, non-regular or unreadable file gives an empty text instead of an error.
std::string PortMap::content() const
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName_, ec))
        return {};
    try {
        return ReadFileData(fileName_);
    } catch (const EError&) {
        return {};
    }
}

PortTarget PortMap::ParseTarget(int number, const std::string& value)
{
    PortTarget t;
    if (number < kMinPort || number > kMaxPort) {
        t.error = "Номер порта вне диапазона 1..256: " + std::to_string(number);
        return t;
    }
    if (value.empty()) {
        if (number == 1) {
            t.kind = PortTarget::Kind::Virtual;
            t.name = Key(number);
        } else {
            t.kind = PortTarget::Kind::Device;
            t.path = "/dev/ttyS" + std::to_string(number - 1);
        }
        return t;
    }
    if (value == "virtual") {
        t.kind = PortTarget::Kind::Virtual;
        t.name = Key(number);
        return t;
    }
    if (value.rfind("virtual:", 0) == 0) {
        // 8 is the length of "virtual:"; "virtual:" alone leaves an empty name, which
        // ValidVirtualName refuses.
        std::string name = value.substr(8);
        if (!ValidVirtualName(name)) {
            t.error = "Недопустимое имя виртуальной ККТ: " + name;
            return t;
        }
        t.kind = PortTarget::Kind::Virtual;
        t.name = name;
        return t;
    }
    // Whether the path exists is not checked here; PortNumbers does that.
    if (value.front() != '/' || value.find('\0') != std::string::npos) {
        t.error = "Путь к устройству должен быть абсолютным: " + value;
        return t;
    }
    t.kind = PortTarget::Kind::Device;
    t.path = value;
    return t;
}

namespace {

// An entry left empty is no default: it names nothing, and saying so beats a silent register.
PortTarget EntryTarget(int number, const std::optional<std::string>& entry)
{
    // Only an entry that is present but empty, for an in-range number, is this error; an absent
    // entry falls to ParseTarget's defaults, and an out-of-range number to its range error.
    if (entry && entry->empty() && number >= PortMap::kMinPort && number <= PortMap::kMaxPort) {
        PortTarget t;
        t.error = "Пустая запись " + Key(number) + " в карте портов";
        return t;
    }
    return PortMap::ParseTarget(number, entry.value_or(""));
}

} // namespace

PortTarget PortMap::Target(int number) const
{
    return EntryTarget(number, ReadIniValue(content(), kSection, Key(number)));
}

void PortMap::SetTarget(int number, const std::string& value)
{
    // An empty value means removal, so only the number's range is checked; a non-empty value must
    // parse, and its error text becomes the exception.
    if (!value.empty()) {
        PortTarget t = ParseTarget(number, value);
        if (t.kind == PortTarget::Kind::Invalid)
            throw EError(t.error);
    } else if (number < kMinPort || number > kMaxPort) {
        throw EError("Номер порта вне диапазона 1..256: " + std::to_string(number));
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(fileName_).parent_path(), ec);
    // content() is read again just before writing, so the new text is built from the file as it
    // stands now.
    WriteFileData(fileName_, value.empty() ? RemoveIniValue(content(), kSection, Key(number))
                                           : WriteIniValue(content(), kSection, Key(number), value));
}

std::vector<int> PortMap::PortNumbers() const
{
    std::string text = content();
    std::vector<int> numbers;
    for (int n = kMinPort; n <= kMaxPort; ++n) {
        PortTarget t = EntryTarget(n, ReadIniValue(text, kSection, Key(n)));
        std::error_code ec;
        // Virtual targets are always listed, devices only when their path exists at this moment,
        // and invalid entries never.
        if (t.kind == PortTarget::Kind::Virtual ||
            (t.kind == PortTarget::Kind::Device && std::filesystem::exists(t.path, ec)))
            numbers.push_back(n);
    }
    return numbers;
}

} // namespace common

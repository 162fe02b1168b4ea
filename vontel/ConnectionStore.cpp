/*
 * Loads and saves the kept connection properties as keys of the [Connection] section of an INI
 * file. LoadConnection reads the whole file, looks up each kept property by its name, and parses
 * the text by the kind of the value the property already holds, so props must carry defaults of
 * the right kinds before the call. SaveConnection rewrites each kept key into the file's current
 * text, so other sections and keys stay, then writes the file back whole.
 */
#include "ConnectionStore.h"

#include "DriverTypes.h"
#include "EError.h"
#include "FileUtils.h"
#include "IniText.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace vontel {

namespace {

constexpr const char* kSection = "Connection";

// What a stored number may be; a value outside is skipped, as a hand-edited file may hold anything.
bool InRange(PropertyId id, Integer v)
{
    switch (id) {
    case PropertyId::ComNumber:
        // Port numbers 1 to 256; 0 or 300 in the file leaves the current value.
        return v >= 1 && v <= 256;
    case PropertyId::BaudRate:
        // The speed is stored as an index from 0 to 9, not as bits per second.
        return v >= 0 && v <= 9;
    case PropertyId::TCPPort:
        return v >= 0 && v <= 65535;
    default:
        return v >= 0;
    }
}

} // namespace

std::string DefaultConnectionFile()
{
    return common::UserConfigHome() + "/Lorvik/vontel.ini";
}

void LoadConnection(const std::string& fileName, std::array<Value, kPropertyCount>& props)
{
    std::string content;
    std::error_code ec;
    // A missing file, or a path that is not a regular file, leaves props unchanged.
    if (!std::filesystem::is_regular_file(fileName, ec))
        return;
    try {
        content = common::ReadFileData(fileName);
    } catch (const common::EError&) {
        return;
    }
    for (PropertyId id : kKeptConnectionProperties) {
        const auto text = common::ReadIniValue(content, kSection, Name(id));
        if (!text)
            continue;
        Value& target = props[static_cast<std::size_t>(id)];
        // A Text property takes the string as it is; any other property is parsed as an Integer.
        if (std::holds_alternative<Text>(target)) {
            target = FromUtf8(*text);
            continue;
        }
        Integer v = 0;
        const char* end = text->data() + text->size();
        const auto [ptr, err] = std::from_chars(text->data(), end, v);
        // The whole string must be a number, so "12x" is skipped because ptr stops before end.
        if (err == std::errc() && ptr == end && InRange(id, v))
            target = v;
    }
}

void SaveConnection(const std::string& fileName, const std::array<Value, kPropertyCount>& props)
{
    std::string content;
    std::error_code ec;
    if (std::filesystem::is_regular_file(fileName, ec)) {
        try {
            content = common::ReadFileData(fileName);
        } catch (const common::EError&) {
        }
    }
    for (PropertyId id : kKeptConnectionProperties) {
        const Value& v = props[static_cast<std::size_t>(id)];
        const std::string text = std::holds_alternative<Text>(v) ? ToUtf8(std::get<Text>(v))
                                                                  : std::to_string(std::get<Integer>(v));
        content = common::WriteIniValue(content, kSection, Name(id), text);
    }
    // Failure here is ignored through ec; if the directory is still missing, the write below
    // raises.
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
    common::WriteFileData(fileName, content);
}

} // namespace vontel

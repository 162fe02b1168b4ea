#pragma once
// The few INI rules that locale.ini needs, in plain C++ and over text held in memory: sections and
// keys compare without regard to ASCII case, keys and values are trimmed, a value enclosed in a pair
// of double quotes loses them, lines starting with ';' or '#' are comments, and the first occurrence
// of a key wins. Line ends may be LF or CR LF; a leading UTF-8 byte-order mark is skipped.
#include <optional>
#include <string>
#include <string_view>

namespace common {

std::optional<std::string> ReadIniValue(std::string_view content, std::string_view section, std::string_view key);
// The text with key=value set in section: the first existing line of the key is replaced, otherwise
// the line is added at the end of the section, or a new section is added at the end. Other lines stay
// as they were. Line breaks in the value are dropped, since they would start new lines.
std::string WriteIniValue(std::string_view content, std::string_view section, std::string_view key,
                          std::string_view value);
// The text without the key's lines in section; a section left with no other line goes too.
std::string RemoveIniValue(std::string_view content, std::string_view section, std::string_view key);

// The number (from 1) of the first line of a settings file in the INI form of the registry store that
// would not read back as one entry on its own: a quote left open at the line's end (the reader would take
// the following lines into the value), a backslash continuing the line, or text that is no section, key,
// comment or blank. 0 when every line reads whole.
std::size_t FirstBrokenIniLine(std::string_view content);

} // namespace common

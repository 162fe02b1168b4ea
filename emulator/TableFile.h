#pragma once
// The file of the register's settings tables that ExportTables writes and ImportTables reads
// (docs/table-file.md). A file comes from outside: it is bounded and every cell is checked against
// the table schema before anything is applied, so a bad file changes nothing.
#include "DeviceState.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace emu {

inline constexpr std::size_t kMaxTableFileSize = 1 << 20;

// Every cell of every table, defaults included.
std::string ExportTableFile(const DeviceState& state);

using TableCells = std::map<std::tuple<int, int, int>, vontel::Value>;
// The cells of the file, each valid for its field; nothing, with the line and reason in error, when
// any line is not.
std::optional<TableCells> ParseTableFile(std::string_view text, std::string& error);

} // namespace emu

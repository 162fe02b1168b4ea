#pragma once
// The documents file on disk: appended to in place (never through a temporary file, which would
// cost its whole size), read back as far as the state file says it reaches.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emu {

// Writes bytes at offset and ends the file after them, so what an interrupted write left past them
// goes; they are on the disk when it returns. False, and nothing written, when the file is shorter
// than offset (removed or cut since the last write). A new file is its owner's only. Raises
// common::EFOpenError.
bool WriteDocumentFile(const std::string& file, std::uint64_t offset, std::string_view bytes);
// The first bytes of the file; nullopt when it is shorter or missing. Raises common::EFOpenError
// when it cannot be read.
std::optional<std::string> ReadDocumentFile(const std::string& file, std::uint64_t bytes);

} // namespace emu

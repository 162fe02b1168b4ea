#pragma once
// The memory images a register gives out as dumps, one per device code, in blocks of
// kDumpBlockSize bytes. The contents are made from the code alone, so a test can compare a
// downloaded dump with the image.
#include <cstddef>
#include <optional>
#include <string>

namespace emu {

inline constexpr std::size_t kDumpBlockSize = 32;

// The number of blocks of the device's memory; nothing for a code the register does not know.
std::optional<int> DumpBlockCount(int deviceCode);
// The whole image (DumpBlockCount blocks); empty for an unknown code.
std::string DumpImage(int deviceCode);

} // namespace emu

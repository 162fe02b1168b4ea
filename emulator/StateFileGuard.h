#pragma once
// Reading a register's state file without ever losing it: a file that does not load (a damaged
// line, a size no state file reaches) is moved aside under a time-stamped name and reported, so the
// register starts afresh and its first change cannot overwrite what the file held.
#include "DeviceState.h"

#include <cstdint>
#include <functional>
#include <string>

namespace emu {

// Larger state files are refused unread. The electronic journal grows a busy register's file by
// about 1.5 KiB a receipt, so the bound leaves room for tens of thousands of receipts.
inline constexpr std::uintmax_t kMaxStateFileBytes = 64u * 1024 * 1024;
// The bound in force: kMaxStateFileBytes, or what a test set (0: back to the default). A register
// never writes a larger file.
std::uintmax_t MaxStateFileBytes();
void SetMaxStateFileBytes(std::uintmax_t bytes);

// Loads file into state. False when the file is missing or was refused; a refused file has been
// moved aside and reported. One that could not be moved stays where it is, and StateFileWritable
// then says no for the rest of the run.
bool LoadStateFile(const std::string& file, DeviceState& state);
bool StateFileWritable(const std::string& file);

// Receives each report of a refused state file; stderr when none is set.
using StateFileReporter = std::function<void(const std::string& message)>;
void SetStateFileReporter(StateFileReporter reporter);

} // namespace emu

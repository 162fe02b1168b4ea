#pragma once
// Reading a register's state file without ever losing it: a file that does not load (a damaged
// line, a size no state file reaches, a documents file cut short or not its own) is moved aside
// under a time-stamped name with its documents file and reported, so the register starts afresh
// and its first change cannot overwrite what the files held.
#include "DeviceState.h"
#include "RegisterFileIo.h"

#include <cstdint>
#include <functional>
#include <string>

namespace emu {

// A state file and its documents file larger together are refused unread. The documents grow by
// about 2.5 KB a receipt, so the bound leaves room for some fifty thousand receipts.
inline constexpr std::uintmax_t kMaxStateFileBytes = 128u * 1024 * 1024;
// The bound in force: kMaxStateFileBytes, or what a test set (0: back to the default). A register
// never writes larger files.
std::uintmax_t MaxStateFileBytes();
void SetMaxStateFileBytes(std::uintmax_t bytes);

// Loads file and its documents file into state, under the lock of the register's files. False
// when the file is missing or was refused; a refused file has been moved aside and reported. One
// that could not be moved stays where it is, and StateFileWritable then says no for the rest of the
// run. Changes at the end of the state file that name documents the documents file does not hold
// (a write the computer did not finish before it stopped) are left out and reported.
bool LoadStateFile(const std::string& file, DeviceState& state);
bool StateFileWritable(const std::string& file);

// What a register keeps of the files it loaded: where the state file's sections end, and the file.
struct LoadedFiles {
    StateLayout layout;
    FileId state;
};
// LoadStateFile for a caller that holds the lock.
bool LoadStateFileLocked(const std::string& file, DeviceState& state, LoadedFiles* loaded);

// Receives each report of a register's files: a state file refused and moved aside, changes left
// out, a change that could not be written; stderr when none is set. A program installs one to show
// them to its user.
using StateFileReporter = std::function<void(const std::string& message)>;
void SetStateFileReporter(StateFileReporter reporter);
void ReportStateFile(const std::string& message);
// Reports made on this thread between these two are delivered at the last release (StateLock holds
// them while the files are locked, so a reporter that waits for its user keeps no one waiting).
void HoldStateFileReports();
void ReleaseStateFileReports();

} // namespace emu

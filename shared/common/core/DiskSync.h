#pragma once
// Files put on the disk by a thread of the process shortly after they were written, so that no
// caller waits for the disk: a write is the kernel's once it returns (a process that dies then loses
// nothing), and on the disk (fdatasync; fsync for a folder) within kDiskSyncDelay and the time the
// disk takes. The thread is joined, after a last sync, when the program ends or the library that
// holds this code is unloaded.
#include <chrono>
#include <string>

namespace common {

inline constexpr auto kDiskSyncDelay = std::chrono::milliseconds(100);

// The file or folder at path put on the disk soon; the writes of one file meanwhile take one sync.
void SyncSoon(const std::string& path);

} // namespace common

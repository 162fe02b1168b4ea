#pragma once
// A register's database in its folder, as files: the database, its log (-wal) and SQLite's shared
// memory (-shm) beside it; which file is at a name now, and what SQLite's locks on the shared memory
// tell of the processes that have the database open. The locks are read from /proc/locks, never
// through a descriptor of the process's own: closing one would let go the locks SQLite holds.
#include <string>

namespace emu {

std::string DatabaseWal(const std::string& file);
std::string DatabaseShm(const std::string& file);

// The file at a name: its device and inode; empty when there is none or it is no regular file.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    explicit operator bool() const { return inode != 0; }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
FileIdentity IdentityOf(const std::string& file);

// Some process (this one included) has the database open: SQLite marks each on its shared memory.
bool DatabaseInUse(const std::string& file);

// A process that holds a read of the database open past the log's start, so that the log cannot
// start again from its beginning: its id (0: none found, or one of this process) and its name.
struct LogReader {
    int process = 0;
    std::string name;
};
LogReader LogReaderOf(const std::string& file);

} // namespace emu

#pragma once
// How every connection to a register's database is made, whoever makes it (a call's, the checkpoint
// thread's): what SQLite keeps for each connection is set here, so no connection is ever without it.
//   - the wait for another process's lock (a busy handler that looks again every few tens of µs);
//   - the log kept beside the database when the connection closes last (emptied, not deleted), so a
//     database on a disk that went read-only still opens for reading;
//   - WAL with synchronous=NORMAL; no checkpoint on a committing call (wal_autocheckpoint=0): the
//     checkpoint thread does them;
//   - the log's file kept at up to kKeptLogBytes when it starts again from its beginning;
//   - the bound of the register's memory (max_page_count, from MaxStateFileBytes()).
#include "Sqlite.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace emu {

// Pages of a new database: a change writes its pages whole to the log, and most changes are a few
// rows in a few tables.
inline constexpr int kPageSize = 1024;
// The log's file is cut back to this size (not to nothing) when it starts again: growing it anew
// every time would cost the committing call, and a disk's room for it is kept.
inline constexpr std::int64_t kKeptLogBytes = std::int64_t{64} << 20;

// Opens file ("" for a database in memory, of this connection only), creating it when missing
// (create). Raises sql::Error.
sql::Connection OpenRegisterConnection(const std::string& file, std::chrono::milliseconds wait, bool create = true);

} // namespace emu

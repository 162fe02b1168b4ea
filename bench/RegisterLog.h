#pragma once
// The register's database seen from outside, through connections of the bench's own as another
// program (the sqlite3 shell) would make them: a read held open, and the log's frames.
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

namespace bench {

// A read of the register's state held open from its construction to its destruction (BEGIN, a
// SELECT, ... COMMIT): the log cannot start again from its beginning meanwhile.
class HeldRead {
public:
    explicit HeldRead(const std::string& database)
    {
        if (sqlite3_open_v2(database.c_str(), &FDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(FDb, 10000);
        FHeld = sqlite3_exec(FDb, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(FDb, "SELECT count(*) FROM state", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;
    ~HeldRead()
    {
        if (FHeld)
            sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(FDb);
    }
    bool Held() const { return FHeld; }

private:
    sqlite3* FDb = nullptr;
    bool FHeld = false;
};

// The frames in the register's log and its page size, as SQLite counts them (a passive checkpoint,
// which also puts them into the database); false when they could not be read.
inline bool LogFrames(const std::string& database, int& frames, int& pageSize)
{
    sqlite3* db = nullptr;
    int done = 0, rc = SQLITE_ERROR;
    frames = pageSize = 0;
    // The connection knows the database is in WAL mode once it has read it.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // Not while the register's own checkpoint runs.
        for (int i = 0; i < 200 && (rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &done)) == SQLITE_BUSY; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            pageSize = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rc == SQLITE_OK && frames >= 0 && pageSize > 0;
}

} // namespace bench

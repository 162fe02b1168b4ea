#include "RegisterConnection.h"

#include "RegisterReports.h"

#include <sqlite3.h>

#include <algorithm>

namespace emu {

sql::Connection OpenRegisterConnection(const std::string& file, std::chrono::milliseconds wait, bool create)
{
    const bool inMemory = file.empty();
    sql::Connection db(inMemory ? ":memory:" : file, create);
    db.setBusyTimeout(static_cast<int>(wait.count()));
    if (!inMemory) {
        int persist = 1;
        sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        // Takes effect only on a database not written yet; a database keeps the pages it was made with.
        db.exec("PRAGMA page_size = " + std::to_string(kPageSize));
        if (db.text("PRAGMA journal_mode = WAL") != "wal")
            throw sql::Error(SQLITE_CANTOPEN, "the log cannot be switched on");
        db.exec("PRAGMA synchronous = NORMAL");
        db.integer("PRAGMA wal_autocheckpoint = 0");
        db.integer("PRAGMA journal_size_limit = " + std::to_string(kKeptLogBytes));
    }
    const std::int64_t pageSize = std::max<std::int64_t>(512, db.integer("PRAGMA page_size"));
    const auto bound = static_cast<std::int64_t>(MaxStateFileBytes());
    db.integer("PRAGMA max_page_count = " + std::to_string(std::max<std::int64_t>(1, bound / pageSize)));
    return db;
}

} // namespace emu

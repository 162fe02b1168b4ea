#include "RegisterConnection.h"

#include "RegisterReports.h"
#include "RegisterSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace emu {

namespace {

// A database in memory laid out, as its bytes: made once in the process. A register in memory (a
// test's, a fuzz input's) starts as a copy of it, which takes a fraction of laying it out.
const std::string& EmptyLayout()
{
    static const std::string image = [] {
        sql::Connection db(":memory:");
        db.exec("BEGIN");
        CreateSchema(db);
        db.exec("COMMIT");
        sqlite3_int64 size = 0;
        unsigned char* bytes = sqlite3_serialize(db.get(), "main", &size, 0);
        std::string copy(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? static_cast<std::size_t>(size) : 0);
        sqlite3_free(bytes);
        return copy;
    }();
    return image;
}

void StartFromEmptyLayout(sql::Connection& db)
{
    const std::string& image = EmptyLayout();
    if (image.empty())
        return; // laid out as any new database
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (!bytes)
        return;
    std::memcpy(bytes, image.data(), image.size());
    const int rc = sqlite3_deserialize(db.get(), "main", bytes, static_cast<sqlite3_int64>(image.size()),
                                       static_cast<sqlite3_int64>(image.size()),
                                       SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK)
        throw sql::Error(rc, sqlite3_errstr(rc));
}

} // namespace

sql::Connection OpenRegisterConnection(const std::string& file, std::chrono::milliseconds wait, bool create)
{
    const bool inMemory = file.empty();
    sql::Connection db(inMemory ? ":memory:" : file, create);
    if (inMemory)
        StartFromEmptyLayout(db);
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

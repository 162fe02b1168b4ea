#pragma once
// One register's database: <name>.db (with SQLite's -wal and -shm beside it) in the state folder,
// shared by every process that works on the register; or a database in memory, a register of one
// process only. It holds everything a call depends on (RegisterStore):
//   state(key, value, gen)              the rows of DeviceState; a row gone keeps its key, value NULL
//   transient(part, data, gen)          the parts of Transient (TransientParts)
//   transient_line(map, line, data, gen) its graphics memory, a row a line; data NULL: gone
//   paper(n, line, format)              the newest printed lines, by their number since the start
//   fn_document(number, field, value)   the fiscal storage's documents
//   journal(number, session, day, ...)  the electronic journal's, by session and by day
//   document(key, value)                documents of any other key
//   meta(key, value)                    "schema", "generation" (raised by every change committed)
// Every change of a call carries the generation it made, so a process brings its copy up to date
// with what changed since the generation it knows.
#include "Checkpointer.h"
#include "DocumentStore.h"
#include "Sqlite.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace emu {

// The database cannot be used: a file in its place that is no regular file (a folder, a FIFO, a
// device, a symbolic link), or a file that is no database of a register or fails its check.
class DatabaseRefused : public std::runtime_error {
public:
    DatabaseRefused(const std::string& file, const std::string& why, bool damaged)
        : std::runtime_error(file + ": " + why), why(why), damaged(damaged)
    {
    }
    const std::string why; // without the file's name
    const bool damaged;    // the file is there but damaged: to be moved aside
};

class RegisterDatabase : public DocumentReader {
public:
    // Opens the database (made when missing; "" for one in memory) and checks it whole; raises
    // DatabaseRefused, or sql::Error when it cannot be reached (busy, unreadable). wait is how
    // long a call waits for another process's change to finish.
    RegisterDatabase(const std::string& file, std::chrono::milliseconds wait);
    ~RegisterDatabase() override;
    // Closes the connection now: the documents read through it afterwards are none.
    void close();

    const std::string& file() const { return file_; }
    bool inMemory() const { return file_.empty(); }
    // Held by a call from its start to its end, and by every read of documents.
    std::recursive_mutex& mutex() const { return mutex_; }
    // True while the file at the database's name is the one opened.
    bool sameFile() const;
    // Opened for reading only: the file or its disk may not be written.
    bool readOnly() const;
    void setWait(std::chrono::milliseconds wait);

    // A new database has no schema yet: create lays it out, in a write transaction.
    bool hasSchema();
    void create();
    void setMeta(std::string_view key, std::int64_t value);

    void beginRead();
    void beginWrite();
    void commit();
    // Ends a transaction whatever came of it (no-op outside one).
    void rollback() noexcept;
    bool inTransaction() const;

    std::int64_t generation();
    // The rows changed since generation since (0: all of them); value null for a row gone.
    void stateRows(std::int64_t since, const std::function<void(std::string_view key, const std::string* value)>& row);
    void putStateRow(std::string_view key, const std::string* value, std::int64_t generation);
    void parts(std::int64_t since, const std::function<void(std::string_view part, std::string_view data)>& part);
    void putPart(std::string_view part, std::string_view data, std::int64_t generation);
    void lines(std::int64_t since, const std::function<void(std::string_view map, int line, const std::string* data)>& line);
    void putLine(std::string_view map, int line, const std::string* data, std::int64_t generation);
    // The paper's lines from number from on, in order; format null for font 1 on both ribbons.
    void paper(std::int64_t from, const std::function<void(std::int64_t n, std::string_view line, const std::int64_t* format)>& line);
    void putPaper(std::int64_t n, std::string_view line, const std::int64_t* format);
    void dropPaperBefore(std::int64_t n);
    void putDocument(std::string_view key, const vontel::Value& value);

    // The database's size in bytes, and the bound past which a change fails (SQLITE_FULL).
    std::int64_t bytes();
    void setMaxBytes(std::int64_t bytes);

    std::optional<vontel::Value> FindDocument(std::string_view key) const override;
    void DocumentsWithPrefix(std::string_view prefix, DocumentMap& out) const override;
    void JournalDocuments(JournalRange range, std::int64_t first, std::int64_t last, const JournalVisit& visit) const override;

private:
    void prepare();

    const std::string file_;
    mutable std::recursive_mutex mutex_;
    mutable sql::Connection db_;
    unsigned long long device_ = 0, inode_ = 0;
    std::int64_t pageSize_ = 4096;
    struct Statements;
    std::unique_ptr<Statements> s_;
    std::unique_ptr<Checkpointer> checkpointer_;
};

// The log and the shared memory SQLite keeps beside a database.
std::string DatabaseWal(const std::string& file);
std::string DatabaseShm(const std::string& file);

} // namespace emu

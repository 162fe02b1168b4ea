#pragma once
// One register's database: <name>.db (with SQLite's -wal and -shm beside it) in the state folder,
// shared by every process that works on the register; or a database in memory, a register of one
// process only. It holds everything a call depends on (RegisterStore):
//   state(key, value, gen)             the rows of DeviceState; a row gone keeps its key, value NULL
//   held(part, data, gen)              the parts of Transient (TransientParts); part 0 holds the
//                                      generation, raised by every change committed
//   held_line(id, data, gen)           its lists of lines, a row a line; data NULL: gone
//   paper(n, line, format)             the newest printed lines, by their number since the start
//   fn_document(number, field, value)  the fiscal storage's documents
//   journal(number, session, day, ...) the electronic journal's, by session and by day
//   document(key, value)               documents of any other key
//   meta(key, value)                   "schema", for builds that knew no other version
// Every change of a call carries the generation it made, so a process brings its copy up to date
// with what changed since the generation it knows. The layout's version is PRAGMA user_version
// (RegisterSchema).
#include "Checkpointer.h"
#include "DatabasePlace.h"
#include "DocumentStore.h"
#include "Sqlite.h"

#include <array>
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
    DatabaseRefused(const std::string& file, const std::string& why, bool damaged, FileIdentity identity = {})
        : std::runtime_error(file + ": " + why), why(why), damaged(damaged), identity(identity)
    {
    }
    const std::string why;       // without the file's name
    const bool damaged;          // the file is there but damaged: to be moved aside
    const FileIdentity identity; // the damaged file
};

class RegisterDatabase : public DocumentReader {
public:
    // Runs inside the transaction that lays out a new database, to fill it.
    using Fill = std::function<void(RegisterDatabase&)>;
    // Opens the database (made when missing; "" for one in memory), lays it out when it is new or
    // of an earlier layout, and checks what a call loads of it (all of it after an unclean end);
    // raises DatabaseRefused, or sql::Error when it cannot be reached (busy, unreadable). wait is
    // how long a call waits for another process's change to finish.
    RegisterDatabase(const std::string& file, std::chrono::milliseconds wait, const Fill& fillNew = {});
    ~RegisterDatabase() override;
    // Closes the connection now: the documents read through it afterwards are none.
    void close();

    const std::string& file() const { return file_; }
    bool inMemory() const { return file_.empty(); }
    // This open laid the database out (and ran fillNew).
    bool madeNow() const { return madeNow_; }
    // Held by a call from its start to its end, and by every read of documents.
    std::recursive_mutex& mutex() const { return mutex_; }
    // True while the database and its log at their names are the files this connection has open.
    bool sameFiles() const;
    const FileIdentity& identity() const { return database_; }
    // Opened for reading only: the file or its disk may not be written.
    bool readOnly() const;

    void beginRead();
    void beginWrite();
    void commit();
    // Ends a transaction whatever came of it (no-op outside one).
    void rollback() noexcept;
    bool inTransaction() const;

    std::int64_t generation();
    void setGeneration(std::int64_t generation);
    // The rows changed since generation since (0: all of them); value null for a row gone.
    void stateRows(std::int64_t since, const std::function<void(std::string_view key, const std::string* value)>& row);
    void putStateRow(std::string_view key, const std::string* value, std::int64_t generation);
    void parts(std::int64_t since, const std::function<void(int part, std::string_view data)>& part);
    void putPart(int part, std::string_view data, std::int64_t generation);
    void lines(std::int64_t since, const std::function<void(std::int64_t row, const std::string* data)>& line);
    void putLine(std::int64_t row, const std::string* data, std::int64_t generation);
    // The paper's lines from number from to before until, in order; format null for font 1 on both ribbons.
    void paper(std::int64_t from, std::int64_t until,
               const std::function<void(std::int64_t n, std::string_view line, const std::int64_t* format)>& line);
    void putPaper(std::int64_t n, std::string_view line, const std::int64_t* format);
    void dropPaperBefore(std::int64_t n);
    // A document's number already there is damage: a register numbers each once.
    void putDocument(std::string_view key, const vontel::Value& value);

    // The database's size in bytes, and its log's length (RegisterDatabase::Checkpointer::LogBytes).
    std::int64_t bytes();
    // The bound past which a change fails (SQLITE_FULL): the connection is made with
    // MaxStateFileBytes(); a bound changed since (a test's) is taken at the next change.
    void keepWithin(std::uintmax_t bytes);
    std::int64_t logBytes() const;
    // The log is put into the database soon, off the calls' path.
    void checkpointSoon();
    // A copy of the register as this connection reads it, in a new database file, checked whole.
    void copyTo(const std::string& file);
    // The generation of the register's database at file; -1 when it cannot be read.
    static std::int64_t GenerationAt(const std::string& file);

    std::optional<vontel::Value> FindDocument(std::string_view key) const override;
    void DocumentsWithPrefix(std::string_view prefix, DocumentMap& out) const override;
    void JournalDocuments(JournalRange range, std::int64_t first, std::int64_t last, const JournalVisit& visit) const override;

private:
    enum Sql : std::size_t;
    sql::Statement& statement(Sql which) const;
    void layOut(const Fill& fillNew);
    void check(bool afterUncleanEnd);

    const std::string file_;
    mutable std::recursive_mutex mutex_;
    mutable sql::Connection db_;
    FileIdentity database_;
    mutable FileIdentity log_;
    std::int64_t pageSize_ = 4096;
    bool madeNow_ = false;
    std::uintmax_t bound_ = 0;
    // Prepared at their first use: the layout exists by then, whoever made it.
    mutable std::array<std::unique_ptr<sql::Statement>, 32> statements_;
    std::unique_ptr<Checkpointer> checkpointer_;
};

} // namespace emu

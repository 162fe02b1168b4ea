#pragma once
// Owners of an SQLite connection and its prepared statements: move-only, closed by their
// destructors. A failed step raises sql::Error with SQLite's (extended) result code.
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace emu::sql {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    // The extended result code (SQLITE_IOERR_WRITE...); primary() is its low byte (SQLITE_IOERR).
    int code() const { return code_; }
    int primary() const { return code_ & 0xFF; }
    // The file is damaged or is no database.
    bool damaged() const;
    // Another connection holds the lock the step needs.
    bool busy() const;
    // What went wrong, in the user's language.
    std::string Problem() const;

private:
    int code_;
};

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1; a statement is reset (and its parameters kept) before its
    // first bind after a step.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindNull(int index);
    // True while it gives a row; false once it is done (and then reset).
    bool step();
    // Runs a statement that gives no row.
    void run();
    void reset();

    // Columns are numbered from 0.
    std::int64_t integer(int column) const;
    std::string_view text(int column) const;
    bool isNull(int column) const;

private:
    void check(int rc) const;
    void resetIfDone();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool stepped_ = false;
};

class Connection {
public:
    Connection() = default;
    // Opens (creating when missing) the database file; ":memory:" is a database of this
    // connection only. Raises Error.
    explicit Connection(const std::string& file, bool create = true);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* get() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }
    // Statements without rows or parameters, one after another.
    void exec(std::string_view sql);
    // The first column of the first row of a statement (PRAGMA page_count...).
    std::int64_t integer(std::string_view sql);
    std::string text(std::string_view sql);
    // A step waits this long for another connection's lock before it fails: it looks again every
    // few tens of microseconds at first, so a lock let go is taken at once, not after a sleep of
    // SQLite's own (which grows to 100 ms).
    void setBusyTimeout(int milliseconds);
    // A checkpoint of the log (SQLITE_CHECKPOINT_PASSIVE...): SQLite's code, SQLITE_BUSY when it
    // could not finish for others' locks; the log's frames and those in the database after it.
    int checkpoint(int mode, int& logFrames, int& doneFrames);
    void close();

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<std::chrono::milliseconds> wait_; // where SQLite's handler finds it
};

} // namespace emu::sql

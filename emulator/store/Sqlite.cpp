/*
 * Wraps SQLite's C interface in move-only owners: Connection opens a file and owns its busy
 * handler's wait, and Statement is prepared on that connection, then bound, stepped and read.
 * Every failing call goes through Raise, which throws Error carrying the extended result code.
 * Error then sorts codes into damaged, busy and a text for the user. sqlite3_close_v2 defers the
 * real close until the connection's statements are finalized. A bind after a step that gave a row
 * resets the statement first, so one prepared statement serves call after call.
 */
#include "Sqlite.h"

#include "LangUtils.h"

#include <sqlite3.h>

#include <thread>
#include <utility>

namespace emu::sql {

namespace {

// SQLite's busy handler: true to look again, false to give up.
int BusyWait(void* data, int count)
{
    // The start of the current wait, set when SQLite passes count 0. It is per thread, so waits on
    // different threads do not restart each other's clock.
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        since = now;
    // With a 10000 ms wait, the first look after 10 s returns 0, and SQLite's step then fails with
    // SQLITE_BUSY.
    if (now - since >= *static_cast<const std::chrono::milliseconds*>(data))
        return 0;
    // Short looks first: a change of another process ends within a millisecond or so.
    const auto pause = count < 20 ? std::chrono::microseconds(50) : count < 200 ? std::chrono::microseconds(200)
                                                                             : std::chrono::microseconds(1000);
    // The first 20 looks sleep at least 1 ms in all, and the next 180 at least 36 ms, before each
    // look sleeps 1 ms.
    std::this_thread::sleep_for(pause);
    return 1;
}

[[noreturn]] void Raise(sqlite3* db, int rc)
{
    // With no connection there is no last error to read, so rc and SQLite's generic text for it
    // are used.
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    std::string what = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The connection's last error can be an earlier one's when the step's code came from elsewhere.
    if ((code & 0xFF) != (rc & 0xFF))
        throw Error(rc, sqlite3_errstr(rc));
    throw Error(code, what);
}

} // namespace

bool Error::damaged() const
{
    // Only the low byte is compared, so extended forms of these codes count too.
    return primary() == SQLITE_CORRUPT || primary() == SQLITE_NOTADB;
}

bool Error::busy() const
{
    return primary() == SQLITE_BUSY || primary() == SQLITE_LOCKED;
}

#define tr_noop(text) text

// Only the default case adds the extended code in brackets, to tell I/O errors apart.
std::string Error::Problem() const
{
    switch (primary()) {
    case SQLITE_FULL: return common::GetRes(tr_noop("на диске нет места"));
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return common::GetRes(tr_noop("запись запрещена"));
    case SQLITE_CANTOPEN: return common::GetRes(tr_noop("файл не открывается"));
    case SQLITE_CORRUPT: return common::GetRes(tr_noop("данные повреждены"));
    case SQLITE_NOTADB: return common::GetRes(tr_noop("это не база данных"));
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return common::GetRes(tr_noop("база данных занята другой программой"));
    default: return common::GetRes(tr_noop("ошибка ввода-вывода")) + " (" + std::to_string(code()) + ")";
    }
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db)
{
    // Only the first statement in sql is compiled, and any text after it is ignored.
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK)
        Raise(db, rc);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)),
      stepped_(std::exchange(other.stepped_, false))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // Finalizing a null statement does nothing, so an empty Statement can be assigned into.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        stepped_ = std::exchange(other.stepped_, false);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        Raise(db_, rc);
}

void Statement::resetIfDone()
{
    if (stepped_) {
        sqlite3_reset(stmt_);
        stepped_ = false;
    }
}

Statement& Statement::bind(int index, std::int64_t value)
{
    resetIfDone();
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text)
{
    resetIfDone();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end once bind returns.
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes)
{
    resetIfDone();
    // An empty blob is a blob still, not NULL.
    check(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index)
{
    resetIfDone();
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool Statement::step()
{
    stepped_ = true;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // After done or an error the statement is reset at once and its bindings are kept. Only a row
    // leaves stepped_ set, for the next bind to reset.
    sqlite3_reset(stmt_);
    stepped_ = false;
    if (rc != SQLITE_DONE)
        Raise(db_, rc);
    return false;
}

void Statement::run()
{
    // Any rows the statement gives are stepped past and dropped.
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    stepped_ = false;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

std::string_view Statement::text(int column) const
{
    // A blob's bytes as they are; the pointer first, then the size (SQLite's rule).
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // A NULL column has a null pointer and reads as an empty view. Any view is valid only until
    // the next step or reset.
    return data ? std::string_view(data, static_cast<std::size_t>(size)) : std::string_view();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Connection::Connection(const std::string& file, bool create)
{
    // NOMUTEX leaves the connection unserialized, so it must be used by one thread at a time.
    // NOFOLLOW refuses a path that is a symbolic link.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
        const std::string what = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // A handle may come back even on failure. Its message is read first and the handle closed
        // before the throw.
        close();
        throw Error(code, what);
    }
    // Turns on extended codes, so later errors carry them in Error::code.
    sqlite3_extended_result_codes(db_, 1);
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), wait_(std::move(other.wait_))
{
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        wait_ = std::move(other.wait_);
    }
    return *this;
}

Connection::~Connection()
{
    close();
}

void Connection::close()
{
    // Statements are finalized by their owners first; v2 defers the close until they are.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Connection::exec(std::string_view sql)
{
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Raise(db_, rc);
}

std::int64_t Connection::integer(std::string_view sql)
{
    Statement s(db_, sql);
    // No row gives 0 here and an empty string in text().
    return s.step() ? s.integer(0) : 0;
}

std::string Connection::text(std::string_view sql)
{
    Statement s(db_, sql);
    return s.step() ? std::string(s.text(0)) : std::string();
}

void Connection::setBusyTimeout(int milliseconds)
{
    // The wait is kept on the heap, so the address SQLite holds stays valid when the Connection is
    // moved.
    wait_ = std::make_unique<std::chrono::milliseconds>(milliseconds);
    sqlite3_busy_handler(db_, BusyWait, wait_.get());
}

int Connection::checkpoint(int mode, int& logFrames, int& doneFrames)
{
    // Preset to -1, so they read -1 wherever SQLite leaves them unset.
    logFrames = doneFrames = -1;
    return sqlite3_wal_checkpoint_v2(db_, "main", mode, &logFrames, &doneFrames);
}

} // namespace emu::sql

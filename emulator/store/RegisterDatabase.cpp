#include "RegisterDatabase.h"

#include "DeviceState.h"
#include "LangUtils.h"
#include "RegisterConnection.h"
#include "RegisterReports.h"
#include "RegisterSchema.h"
#include "StateDirectory.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {

#define tr_noop(text) text

constexpr std::string_view kFnPrefix = "fn.doc.";

// "fn.doc.<number>.<field>" with the number as the register writes it.
bool FnDocumentKey(std::string_view key, std::int64_t& number, std::string_view& field)
{
    if (!key.starts_with(kFnPrefix))
        return false;
    key.remove_prefix(kFnPrefix.size());
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (ec != std::errc() || end == key.data() || end == key.data() + key.size() || *end != '.' ||
        (key.front() == '0' && end - key.data() > 1))
        return false;
    number = n;
    field = key.substr(static_cast<std::size_t>(end - key.data()) + 1);
    return true;
}

// A document's value: a text as its UTF-8 bytes, any other value as the state's rows write it.
std::string Cell(const vontel::Value& value)
{
    if (std::holds_alternative<vontel::Text>(value))
        return "T:" + vontel::ToUtf8(std::get<vontel::Text>(value));
    return ValueToField(value);
}

std::optional<vontel::Value> ValueOfCell(std::string_view cell)
{
    if (cell.starts_with("T:"))
        return vontel::Value(vontel::FromUtf8(std::string(cell.substr(2))));
    vontel::Value value;
    if (!ValueFromField(cell, value))
        throw sql::Error(SQLITE_CORRUPT, "a document's value does not read");
    return value;
}

// No file, or a regular file of the user's: SQLite is never given anything else to open, so a FIFO
// cannot hang the register and a link cannot lead its writes elsewhere.
void CheckPlace(const std::string& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        throw DatabaseRefused(file, std::strerror(errno), false);
    }
    if (S_ISLNK(st.st_mode))
        throw DatabaseRefused(file, common::GetRes(tr_noop("символьная ссылка")), false);
    if (!S_ISREG(st.st_mode))
        throw DatabaseRefused(file, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : common::GetRes(tr_noop("не обычный файл")), false);
}

// The tables a call loads whole when it first reads the register: checked at every open, their
// size the state's, not the history's. The documents are checked as they are read.
constexpr const char* kLoadedTables[] = {"state", "held", "held_line", "paper"};

} // namespace

enum RegisterDatabase::Sql : std::size_t {
    Begin,
    BeginImmediate,
    Commit,
    Rollback,
    Generation,
    SetGeneration,
    StateSince,
    PutState,
    PartsSince,
    PutPart,
    LinesSince,
    PutLine,
    PaperFrom,
    PutPaper,
    DropPaper,
    PutFn,
    PutJournal,
    PutOther,
    FindFn,
    FindJournal,
    FindOther,
    FnDocument,
    AllFn,
    AllJournal,
    AllOther,
    BySession,
    ByDay,
    PageCount,
    SqlCount
};

namespace {

// The statements by RegisterDatabase::Sql. A document's number is inserted, never replaced: one
// already there is a register that numbered two documents alike, which is damage.
constexpr const char* kSql[] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT data FROM held WHERE part = 0",
    "UPDATE held SET data = ?1, gen = ?1 WHERE part = 0",
    "SELECT key, value FROM state WHERE gen > ?1",
    "INSERT INTO state(key, value, gen) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value, gen = excluded.gen",
    "SELECT part, data FROM held WHERE gen > ?1 AND part <> 0",
    "INSERT INTO held(part, data, gen) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(part) DO UPDATE SET data = excluded.data, gen = excluded.gen",
    "SELECT id, data FROM held_line WHERE gen > ?1",
    "INSERT INTO held_line(id, data, gen) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(id) DO UPDATE SET data = excluded.data, gen = excluded.gen",
    "SELECT n, line, format FROM paper WHERE n >= ?1 AND n < ?2 ORDER BY n",
    "INSERT OR REPLACE INTO paper(n, line, format) VALUES(?1, ?2, ?3)",
    "DELETE FROM paper WHERE n < ?1",
    "INSERT INTO fn_document(number, field, value) VALUES(?1, ?2, ?3)",
    "INSERT INTO journal(number, session, day, type, total, time, value) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "INSERT OR REPLACE INTO document(key, value) VALUES(?1, ?2)",
    "SELECT value FROM fn_document WHERE number = ?1 AND field = ?2",
    "SELECT value FROM journal WHERE number = ?1",
    "SELECT value FROM document WHERE key = ?1",
    "SELECT field, value FROM fn_document WHERE number = ?1",
    "SELECT number, field, value FROM fn_document",
    "SELECT number, value FROM journal",
    "SELECT key, value FROM document",
    "SELECT number, session, type, total, time FROM journal WHERE session BETWEEN ?1 AND ?2 ORDER BY session, number",
    "SELECT number, session, type, total, time FROM journal WHERE day BETWEEN ?1 AND ?2 ORDER BY day, number",
    "PRAGMA page_count",
};

} // namespace

RegisterDatabase::RegisterDatabase(const std::string& file, std::chrono::milliseconds wait, const Fill& fillNew) : file_(file)
{
    static_assert(std::size(kSql) == SqlCount && SqlCount <= std::tuple_size_v<decltype(statements_)>);
    bool uncleanEnd = false;
    if (!file_.empty()) {
        for (const std::string& name : {file_, DatabaseWal(file_), DatabaseShm(file_)})
            CheckPlace(name);
        MakeStateFolder(file_);
        // Made the owner's only before SQLite opens it: its -wal and -shm take the database's mode.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kStateFileMode);
        if (fd >= 0)
            ::close(fd);
        // The last program to close the register empties its log: a log with frames that nobody has
        // open is what a program killed or a computer stopped left.
        struct stat log {};
        uncleanEnd = ::lstat(DatabaseWal(file_).c_str(), &log) == 0 && log.st_size > 0 && !DatabaseInUse(file_);
        database_ = IdentityOf(file_);
    }
    try {
        bound_ = MaxStateFileBytes();
        db_ = OpenRegisterConnection(file_, wait);
        if (!file_.empty()) {
            // The register's passwords and sales: a file an earlier run left readable by others is made the owner's.
            for (const std::string& name : {file_, DatabaseWal(file_), DatabaseShm(file_)})
                MakeStateFilePrivate(name);
            database_ = IdentityOf(file_);
            log_ = IdentityOf(DatabaseWal(file_));
        }
        pageSize_ = std::max<std::int64_t>(512, db_.integer("PRAGMA page_size"));
        layOut(fillNew);
        if (!file_.empty()) {
            check(uncleanEnd);
            checkpointer_ = std::make_unique<Checkpointer>(file_, static_cast<int>(pageSize_));
            sqlite3_wal_hook(db_.get(), [](void* checkpointer, sqlite3*, const char*, int frames) {
                static_cast<Checkpointer*>(checkpointer)->Committed(frames);
                return SQLITE_OK;
            }, checkpointer_.get());
        }
    } catch (const sql::Error& e) {
        if (e.damaged())
            throw DatabaseRefused(file_, e.Problem(), true, database_);
        throw;
    }
}

RegisterDatabase::~RegisterDatabase()
{
    close();
}

void RegisterDatabase::close()
{
    std::lock_guard lock(mutex_);
    rollback();
    for (auto& s : statements_)
        s.reset();
    // The checkpoint thread first; then the log emptied, unless another program holds it (the last
    // connection to close empties it too, but programs ending together each find the others there).
    checkpointer_.reset();
    if (db_ && !file_.empty() && sameFiles())
        Checkpointer::Finish(file_);
    db_.close();
}

sql::Statement& RegisterDatabase::statement(Sql which) const
{
    std::unique_ptr<sql::Statement>& s = statements_[which];
    if (!s)
        s = std::make_unique<sql::Statement>(db_.get(), kSql[which]);
    return *s;
}

// A new database, or one of an earlier layout: laid out once, by whichever process comes first;
// the others wait for its write lock and find it done.
void RegisterDatabase::layOut(const Fill& fillNew)
{
    const int found = SchemaVersion(db_);
    if (found >= kSchemaVersion)
        return;
    beginWrite();
    try {
        if (const int version = SchemaVersion(db_); version == 0) {
            CreateSchema(db_);
            madeNow_ = true;
            if (fillNew)
                fillNew(*this);
        } else if (version < kSchemaVersion) {
            UpgradeSchema(db_, version);
        }
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

// What a call loads whole is checked at every open; the whole database only after an unclean end
// (its history can be large, and reading it all would cost every program's start).
void RegisterDatabase::check(bool afterUncleanEnd)
{
    const auto fail = [this](const std::string& result) {
        throw DatabaseRefused(file_, common::GetRes(tr_noop("проверка целостности не пройдена")) + " (" + result + ")", true,
                              database_);
    };
    if (afterUncleanEnd) {
        if (const std::string result = db_.text("PRAGMA quick_check(1)"); result != "ok")
            fail(result);
        return;
    }
    for (const char* table : kLoadedTables)
        if (const std::string result = db_.text(std::string("PRAGMA quick_check(") + table + ")"); result != "ok")
            fail(result);
}

bool RegisterDatabase::sameFiles() const
{
    if (file_.empty())
        return true;
    const FileIdentity log = IdentityOf(DatabaseWal(file_));
    // A log SQLite had not made yet when the connection was opened: this one.
    if (!log_ && log)
        log_ = log;
    return IdentityOf(file_) == database_ && log == log_;
}

bool RegisterDatabase::readOnly() const
{
    return sqlite3_db_readonly(db_.get(), "main") == 1;
}

void RegisterDatabase::beginRead()
{
    statement(Begin).run();
}

void RegisterDatabase::beginWrite()
{
    statement(BeginImmediate).run();
}

void RegisterDatabase::commit()
{
    statement(Commit).run();
}

void RegisterDatabase::rollback() noexcept
{
    if (!inTransaction())
        return;
    // A statement still stepping keeps its read: finished first, so the rollback ends it all.
    for (auto& s : statements_)
        if (s)
            s->reset();
    try {
        statement(Rollback).run();
    } catch (const sql::Error&) {
        // Rolled back by SQLite itself already (an I/O error ends the transaction).
    }
}

bool RegisterDatabase::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_.get()) == 0;
}

std::int64_t RegisterDatabase::generation()
{
    sql::Statement& s = statement(Generation);
    const std::int64_t generation = s.step() ? s.integer(0) : 0;
    s.reset();
    return generation;
}

void RegisterDatabase::setGeneration(std::int64_t generation)
{
    statement(SetGeneration).bind(1, generation).run();
}

void RegisterDatabase::stateRows(std::int64_t since, const std::function<void(std::string_view, const std::string*)>& row)
{
    sql::Statement& s = statement(StateSince);
    s.bind(1, since);
    std::string value;
    while (s.step()) {
        const bool gone = s.isNull(1);
        if (!gone)
            value.assign(s.text(1));
        row(s.text(0), gone ? nullptr : &value);
    }
}

void RegisterDatabase::putStateRow(std::string_view key, const std::string* value, std::int64_t generation)
{
    sql::Statement& s = statement(PutState);
    s.bind(1, key);
    if (value)
        s.bind(2, *value);
    else
        s.bindNull(2);
    s.bind(3, generation).run();
}

void RegisterDatabase::parts(std::int64_t since, const std::function<void(int, std::string_view)>& part)
{
    sql::Statement& s = statement(PartsSince);
    s.bind(1, since);
    while (s.step())
        part(static_cast<int>(s.integer(0)), s.text(1));
}

void RegisterDatabase::putPart(int part, std::string_view data, std::int64_t generation)
{
    statement(PutPart).bind(1, std::int64_t{part}).bindBlob(2, data).bind(3, generation).run();
}

void RegisterDatabase::lines(std::int64_t since, const std::function<void(std::int64_t, const std::string*)>& line)
{
    sql::Statement& s = statement(LinesSince);
    s.bind(1, since);
    std::string data;
    while (s.step()) {
        const bool gone = s.isNull(1);
        if (!gone)
            data.assign(s.text(1));
        line(s.integer(0), gone ? nullptr : &data);
    }
}

void RegisterDatabase::putLine(std::int64_t row, const std::string* data, std::int64_t generation)
{
    sql::Statement& s = statement(PutLine);
    s.bind(1, row);
    if (data)
        s.bindBlob(2, *data);
    else
        s.bindNull(2);
    s.bind(3, generation).run();
}

void RegisterDatabase::paper(std::int64_t from, std::int64_t until,
                             const std::function<void(std::int64_t, std::string_view, const std::int64_t*)>& line)
{
    sql::Statement& s = statement(PaperFrom);
    s.bind(1, from).bind(2, until);
    while (s.step()) {
        const std::int64_t format = s.integer(2);
        line(s.integer(0), s.text(1), s.isNull(2) ? nullptr : &format);
    }
}

void RegisterDatabase::putPaper(std::int64_t n, std::string_view line, const std::int64_t* format)
{
    sql::Statement& s = statement(PutPaper);
    s.bind(1, n).bind(2, line);
    if (format)
        s.bind(3, *format);
    else
        s.bindNull(3);
    s.run();
}

void RegisterDatabase::dropPaperBefore(std::int64_t n)
{
    statement(DropPaper).bind(1, n).run();
}

void RegisterDatabase::putDocument(std::string_view key, const vontel::Value& value)
{
    const std::string cell = Cell(value);
    std::int64_t number = 0;
    std::string_view field;
    try {
        if (const std::int32_t journal = JournalKeyNumber(key); journal != 0) {
            sql::Statement& s = statement(PutJournal);
            s.bind(1, std::int64_t{journal});
            // A document whose first line says nothing of it is kept, and counted in no report.
            if (const std::optional<JournalEntry> entry = JournalEntryOf(journal, value)) {
                s.bind(2, std::int64_t{entry->session}).bind(3, JournalDay(entry->time)).bind(4, std::int64_t{entry->type});
                s.bind(5, entry->total).bind(6, entry->time);
            } else {
                for (int i = 2; i <= 6; ++i)
                    s.bindNull(i);
            }
            s.bindBlob(7, cell).run();
        } else if (FnDocumentKey(key, number, field)) {
            statement(PutFn).bind(1, number).bind(2, field).bindBlob(3, cell).run();
        } else {
            statement(PutOther).bind(1, key).bindBlob(2, cell).run();
        }
    } catch (const sql::Error& e) {
        if (e.primary() == SQLITE_CONSTRAINT)
            throw sql::Error(SQLITE_CORRUPT, "document " + std::string(key) + " is there already");
        throw;
    }
}

std::int64_t RegisterDatabase::bytes()
{
    sql::Statement& s = statement(PageCount);
    const std::int64_t pages = s.step() ? s.integer(0) : 0;
    s.reset();
    return pages * pageSize_;
}

void RegisterDatabase::keepWithin(std::uintmax_t bytes)
{
    if (bytes == bound_)
        return;
    db_.integer("PRAGMA max_page_count = " + std::to_string(std::max<std::int64_t>(1, static_cast<std::int64_t>(bytes) / pageSize_)));
    bound_ = bytes;
}

std::int64_t RegisterDatabase::logBytes() const
{
    return checkpointer_ ? checkpointer_->LogBytes() : 0;
}

void RegisterDatabase::checkpointSoon()
{
    if (checkpointer_)
        checkpointer_->Wake();
}

void RegisterDatabase::copyTo(const std::string& file)
{
    // The owner's only, as the database; made by a connection of its own that leaves no log behind
    // when it closes (the copy is renamed to the database's name once it is whole).
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kStateFileMode);
    if (fd < 0)
        throw sql::Error(SQLITE_CANTOPEN, std::strerror(errno));
    ::close(fd);
    sql::Connection copy(file, false);
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", db_.get(), "main");
    if (!backup)
        throw sql::Error(sqlite3_extended_errcode(copy.get()), sqlite3_errmsg(copy.get()));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        throw sql::Error(stepped, sqlite3_errstr(stepped));
    if (finished != SQLITE_OK)
        throw sql::Error(finished, sqlite3_errstr(finished));
    // The copy of a database found damaged is no register to put back.
    if (const std::string result = copy.text("PRAGMA quick_check(1)"); result != "ok")
        throw sql::Error(SQLITE_CORRUPT, result);
    if (copy.text("PRAGMA journal_mode = WAL") != "wal")
        throw sql::Error(SQLITE_CANTOPEN, "the log cannot be switched on");
}

std::int64_t RegisterDatabase::GenerationAt(const std::string& file)
{
    try {
        sql::Connection db = OpenRegisterConnection(file, std::chrono::milliseconds(100), false);
        const int version = SchemaVersion(db);
        if (version >= 2)
            return db.integer("SELECT data FROM held WHERE part = 0");
        if (version == 1)
            return db.integer("SELECT value FROM meta WHERE key = 'generation'");
        return 0;
    } catch (const sql::Error&) {
        return -1;
    }
}

std::optional<vontel::Value> RegisterDatabase::FindDocument(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return std::nullopt;
    std::int64_t number = 0;
    std::string_view field;
    sql::Statement* s = nullptr;
    if (const std::int32_t journal = JournalKeyNumber(key); journal != 0) {
        s = &statement(FindJournal);
        s->bind(1, std::int64_t{journal});
    } else if (FnDocumentKey(key, number, field)) {
        s = &statement(FindFn);
        s->bind(1, number).bind(2, field);
    } else {
        s = &statement(FindOther);
        s->bind(1, key);
    }
    if (!s->step())
        return std::nullopt;
    std::optional<vontel::Value> value = ValueOfCell(s->text(0));
    s->reset();
    return value;
}

void RegisterDatabase::DocumentsWithPrefix(std::string_view prefix, DocumentMap& out) const
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return;
    std::int64_t number = 0;
    std::string_view field;
    // One document's records, read by its number; any other prefix reads every document.
    if (FnDocumentKey(prefix, number, field) && field.empty()) {
        sql::Statement& s = statement(FnDocument);
        s.bind(1, number);
        while (s.step())
            out.insert_or_assign(std::string(prefix).append(s.text(0)), *ValueOfCell(s.text(1)));
        return;
    }
    auto take = [&](std::string key, std::string_view cell) {
        if (key.starts_with(prefix))
            out.insert_or_assign(std::move(key), *ValueOfCell(cell));
    };
    sql::Statement& fn = statement(AllFn);
    while (fn.step())
        take(std::string(kFnPrefix) + std::to_string(fn.integer(0)) + "." + std::string(fn.text(1)), fn.text(2));
    sql::Statement& journal = statement(AllJournal);
    while (journal.step())
        take(JournalKey(static_cast<std::int32_t>(journal.integer(0))), journal.text(1));
    sql::Statement& other = statement(AllOther);
    while (other.step())
        take(std::string(other.text(0)), other.text(1));
}

void RegisterDatabase::JournalDocuments(JournalRange range, std::int64_t first, std::int64_t last, const JournalVisit& visit) const
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return;
    sql::Statement& s = statement(range == JournalRange::Sessions ? BySession : ByDay);
    s.bind(1, first).bind(2, last);
    while (s.step()) {
        JournalEntry e;
        e.number = static_cast<std::int32_t>(s.integer(0));
        e.session = static_cast<std::int32_t>(s.integer(1));
        e.type = static_cast<int>(s.integer(2));
        e.total = s.integer(3);
        e.time = s.integer(4);
        visit(e);
    }
}

} // namespace emu

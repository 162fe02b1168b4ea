#include "RegisterDatabase.h"

#include "DeviceState.h"
#include "LangUtils.h"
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

constexpr std::int64_t kSchema = 1;

constexpr char kLayout[] = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS state(key TEXT PRIMARY KEY, value TEXT, gen INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS state_gen ON state(gen);
CREATE TABLE IF NOT EXISTS transient(part TEXT PRIMARY KEY, data BLOB NOT NULL, gen INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS transient_line(map TEXT NOT NULL, line INTEGER NOT NULL, data BLOB, gen INTEGER NOT NULL,
  PRIMARY KEY(map, line)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS transient_line_gen ON transient_line(gen);
CREATE TABLE IF NOT EXISTS paper(n INTEGER PRIMARY KEY, line TEXT NOT NULL, format INTEGER);
CREATE TABLE IF NOT EXISTS fn_document(number INTEGER NOT NULL, field TEXT NOT NULL, value BLOB NOT NULL,
  PRIMARY KEY(number, field)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS journal(number INTEGER PRIMARY KEY, session INTEGER, day INTEGER, type INTEGER,
  total INTEGER, time INTEGER, value BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS journal_session ON journal(session, number);
CREATE INDEX IF NOT EXISTS journal_day ON journal(day, number);
CREATE TABLE IF NOT EXISTS document(key TEXT PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID;
)";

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

} // namespace

std::string DatabaseWal(const std::string& file)
{
    return file + "-wal";
}

std::string DatabaseShm(const std::string& file)
{
    return file + "-shm";
}

struct RegisterDatabase::Statements {
    explicit Statements(sqlite3* db)
        : begin(db, "BEGIN"), beginImmediate(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"), rollback(db, "ROLLBACK"),
          generation(db, "SELECT value FROM meta WHERE key = 'generation'"),
          setMeta(db, "INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
          stateSince(db, "SELECT key, value FROM state WHERE gen > ?1"),
          putState(db, "INSERT INTO state(key, value, gen) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value, gen = excluded.gen"),
          partsSince(db, "SELECT part, data FROM transient WHERE gen > ?1"),
          putPart(db, "INSERT INTO transient(part, data, gen) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(part) DO UPDATE SET data = excluded.data, gen = excluded.gen"),
          linesSince(db, "SELECT map, line, data FROM transient_line WHERE gen > ?1"),
          putLine(db, "INSERT INTO transient_line(map, line, data, gen) VALUES(?1, ?2, ?3, ?4) "
                      "ON CONFLICT(map, line) DO UPDATE SET data = excluded.data, gen = excluded.gen"),
          paperFrom(db, "SELECT n, line, format FROM paper WHERE n >= ?1 ORDER BY n"),
          putPaper(db, "INSERT OR REPLACE INTO paper(n, line, format) VALUES(?1, ?2, ?3)"),
          dropPaper(db, "DELETE FROM paper WHERE n < ?1"),
          putFn(db, "INSERT OR REPLACE INTO fn_document(number, field, value) VALUES(?1, ?2, ?3)"),
          putJournal(db, "INSERT OR REPLACE INTO journal(number, session, day, type, total, time, value) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
          putOther(db, "INSERT OR REPLACE INTO document(key, value) VALUES(?1, ?2)"),
          findFn(db, "SELECT value FROM fn_document WHERE number = ?1 AND field = ?2"),
          findJournal(db, "SELECT value FROM journal WHERE number = ?1"),
          findOther(db, "SELECT value FROM document WHERE key = ?1"),
          fnDocument(db, "SELECT field, value FROM fn_document WHERE number = ?1"),
          allFn(db, "SELECT number, field, value FROM fn_document"),
          allJournal(db, "SELECT number, value FROM journal"),
          allOther(db, "SELECT key, value FROM document"),
          bySession(db, "SELECT number, session, type, total, time FROM journal WHERE session BETWEEN ?1 AND ?2 "
                        "ORDER BY session, number"),
          byDay(db, "SELECT number, session, type, total, time FROM journal WHERE day BETWEEN ?1 AND ?2 "
                    "ORDER BY day, number"),
          pageCount(db, "PRAGMA page_count")
    {
    }
    sql::Statement begin, beginImmediate, commit, rollback, generation, setMeta, stateSince, putState, partsSince,
        putPart, linesSince, putLine, paperFrom, putPaper, dropPaper, putFn, putJournal, putOther, findFn,
        findJournal, findOther, fnDocument, allFn, allJournal, allOther, bySession, byDay, pageCount;
};

RegisterDatabase::RegisterDatabase(const std::string& file, std::chrono::milliseconds wait) : file_(file)
{
    if (!file_.empty()) {
        for (const std::string& name : {file_, DatabaseWal(file_), DatabaseShm(file_)})
            CheckPlace(name);
        MakeStateFolder(file_);
        // Made the owner's only before SQLite opens it: its -wal and -shm take the database's mode.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kStateFileMode);
        if (fd >= 0)
            ::close(fd);
    }
    try {
        db_ = sql::Connection(file_.empty() ? ":memory:" : file_);
        setWait(wait);
        if (!file_.empty()) {
            // The log stays when the last program closes, emptied: a database on a disk that went
            // read-only still opens for reading, and a damaged one is moved aside with its log.
            int persist = 1;
            sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
            // The register's passwords and sales: a file an earlier run left readable by others is made the owner's.
            MakeStateFilePrivate(file_);
            struct stat st {};
            if (::stat(file_.c_str(), &st) == 0) {
                device_ = st.st_dev;
                inode_ = st.st_ino;
            }
            if (db_.text("PRAGMA journal_mode = WAL") != "wal")
                throw DatabaseRefused(file_, common::GetRes(tr_noop("журнал записи не включается")), false);
            db_.exec("PRAGMA synchronous = NORMAL");
            db_.integer("PRAGMA journal_size_limit = 0");
            // The log is put into the database by a thread, off the calls' path.
            db_.integer("PRAGMA wal_autocheckpoint = 0");
            checkpointer_ = std::make_unique<Checkpointer>(file_);
            sqlite3_wal_hook(db_.get(), [](void* checkpointer, sqlite3* db, const char* name, int pages) {
                if (static_cast<Checkpointer*>(checkpointer)->Committed(pages))
                    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                return SQLITE_OK;
            }, checkpointer_.get());
            MakeStateFilePrivate(DatabaseWal(file_));
            MakeStateFilePrivate(DatabaseShm(file_));
            // Damage anywhere refuses the database whole, before any of it is taken.
            if (const std::string check = db_.text("PRAGMA quick_check(1)"); check != "ok")
                throw DatabaseRefused(file_, common::GetRes(tr_noop("проверка целостности не пройдена")) + " (" + check + ")", true);
        }
        pageSize_ = db_.integer("PRAGMA page_size");
        if (pageSize_ <= 0)
            pageSize_ = 4096;
        if (!hasSchema() && inMemory())
            create();
        prepare();
    } catch (const sql::Error& e) {
        if (e.damaged())
            throw DatabaseRefused(file_, e.Problem(), true);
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
    s_.reset();
    db_.close();
    checkpointer_.reset();
}

void RegisterDatabase::prepare()
{
    if (!hasSchema())
        return; // laid out by create, in its first write
    s_ = std::make_unique<Statements>(db_.get());
}

void RegisterDatabase::setWait(std::chrono::milliseconds wait)
{
    db_.setBusyTimeout(static_cast<int>(wait.count()));
}

bool RegisterDatabase::sameFile() const
{
    if (file_.empty())
        return true;
    struct stat st {};
    return ::lstat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_;
}

bool RegisterDatabase::readOnly() const
{
    return sqlite3_db_readonly(db_.get(), "main") == 1;
}

bool RegisterDatabase::hasSchema()
{
    const std::int64_t tables = db_.integer("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
    if (tables == 0)
        return false;
    sql::Statement schema(db_.get(), "SELECT value FROM meta WHERE key = 'schema'");
    if (!schema.step())
        return false;
    if (schema.integer(0) != kSchema)
        throw DatabaseRefused(file_, common::GetRes(tr_noop("база данных другой версии")) + " (" + std::to_string(schema.integer(0)) + ")", false);
    return true;
}

void RegisterDatabase::create()
{
    db_.exec(kLayout);
    db_.exec("INSERT OR IGNORE INTO meta(key, value) VALUES('schema', " + std::to_string(kSchema) +
             "), ('generation', 0)");
    if (!s_)
        s_ = std::make_unique<Statements>(db_.get());
}

void RegisterDatabase::setMeta(std::string_view key, std::int64_t value)
{
    s_->setMeta.bind(1, key).bind(2, value).run();
}

void RegisterDatabase::beginRead()
{
    if (s_)
        s_->begin.run();
    else
        db_.exec("BEGIN");
}

void RegisterDatabase::beginWrite()
{
    if (s_)
        s_->beginImmediate.run();
    else
        db_.exec("BEGIN IMMEDIATE");
}

void RegisterDatabase::commit()
{
    s_->commit.run();
}

void RegisterDatabase::rollback() noexcept
{
    if (!inTransaction())
        return;
    // A statement still stepping keeps its read: finished first, so the rollback ends it all.
    if (!s_) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    for (sql::Statement* s : {&s_->stateSince, &s_->partsSince, &s_->linesSince, &s_->paperFrom, &s_->bySession,
                              &s_->byDay, &s_->allFn, &s_->allJournal, &s_->allOther, &s_->fnDocument})
        s->reset();
    try {
        s_->rollback.run();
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
    sql::Statement& s = s_->generation;
    const std::int64_t generation = s.step() ? s.integer(0) : 0;
    s.reset();
    return generation;
}

void RegisterDatabase::stateRows(std::int64_t since, const std::function<void(std::string_view, const std::string*)>& row)
{
    sql::Statement& s = s_->stateSince;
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
    sql::Statement& s = s_->putState;
    s.bind(1, key);
    if (value)
        s.bind(2, *value);
    else
        s.bindNull(2);
    s.bind(3, generation).run();
}

void RegisterDatabase::parts(std::int64_t since, const std::function<void(std::string_view, std::string_view)>& part)
{
    sql::Statement& s = s_->partsSince;
    s.bind(1, since);
    while (s.step())
        part(s.text(0), s.text(1));
}

void RegisterDatabase::putPart(std::string_view part, std::string_view data, std::int64_t generation)
{
    s_->putPart.bind(1, part).bindBlob(2, data).bind(3, generation).run();
}

void RegisterDatabase::lines(std::int64_t since, const std::function<void(std::string_view, int, const std::string*)>& line)
{
    sql::Statement& s = s_->linesSince;
    s.bind(1, since);
    std::string data;
    while (s.step()) {
        const bool gone = s.isNull(2);
        if (!gone)
            data.assign(s.text(2));
        line(s.text(0), static_cast<int>(s.integer(1)), gone ? nullptr : &data);
    }
}

void RegisterDatabase::putLine(std::string_view map, int line, const std::string* data, std::int64_t generation)
{
    sql::Statement& s = s_->putLine;
    s.bind(1, map).bind(2, std::int64_t{line});
    if (data)
        s.bindBlob(3, *data);
    else
        s.bindNull(3);
    s.bind(4, generation).run();
}

void RegisterDatabase::paper(std::int64_t from, const std::function<void(std::int64_t, std::string_view, const std::int64_t*)>& line)
{
    sql::Statement& s = s_->paperFrom;
    s.bind(1, from);
    while (s.step()) {
        const std::int64_t format = s.integer(2);
        line(s.integer(0), s.text(1), s.isNull(2) ? nullptr : &format);
    }
}

void RegisterDatabase::putPaper(std::int64_t n, std::string_view line, const std::int64_t* format)
{
    sql::Statement& s = s_->putPaper;
    s.bind(1, n).bind(2, line);
    if (format)
        s.bind(3, *format);
    else
        s.bindNull(3);
    s.run();
}

void RegisterDatabase::dropPaperBefore(std::int64_t n)
{
    s_->dropPaper.bind(1, n).run();
}

void RegisterDatabase::putDocument(std::string_view key, const vontel::Value& value)
{
    const std::string cell = Cell(value);
    std::int64_t number = 0;
    std::string_view field;
    if (const std::int32_t journal = JournalKeyNumber(key); journal != 0) {
        sql::Statement& s = s_->putJournal;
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
        s_->putFn.bind(1, number).bind(2, field).bindBlob(3, cell).run();
    } else {
        s_->putOther.bind(1, key).bindBlob(2, cell).run();
    }
}

std::int64_t RegisterDatabase::bytes()
{
    sql::Statement& s = s_->pageCount;
    const std::int64_t pages = s.step() ? s.integer(0) : 0;
    s.reset();
    return pages * pageSize_;
}

void RegisterDatabase::setMaxBytes(std::int64_t bytes)
{
    db_.integer("PRAGMA max_page_count = " + std::to_string(std::max<std::int64_t>(1, bytes / pageSize_)));
}

std::optional<vontel::Value> RegisterDatabase::FindDocument(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    if (!s_)
        return std::nullopt;
    std::int64_t number = 0;
    std::string_view field;
    sql::Statement* s = nullptr;
    if (const std::int32_t journal = JournalKeyNumber(key); journal != 0) {
        s = &s_->findJournal;
        s->bind(1, std::int64_t{journal});
    } else if (FnDocumentKey(key, number, field)) {
        s = &s_->findFn;
        s->bind(1, number).bind(2, field);
    } else {
        s = &s_->findOther;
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
    if (!s_)
        return;
    std::int64_t number = 0;
    std::string_view field;
    // One document's records, read by its number; any other prefix reads every document.
    if (FnDocumentKey(prefix, number, field) && field.empty()) {
        sql::Statement& s = s_->fnDocument;
        s.bind(1, number);
        while (s.step())
            out.insert_or_assign(std::string(prefix).append(s.text(0)), *ValueOfCell(s.text(1)));
        return;
    }
    auto take = [&](std::string key, std::string_view cell) {
        if (key.starts_with(prefix))
            out.insert_or_assign(std::move(key), *ValueOfCell(cell));
    };
    sql::Statement& fn = s_->allFn;
    while (fn.step())
        take(std::string(kFnPrefix) + std::to_string(fn.integer(0)) + "." + std::string(fn.text(1)), fn.text(2));
    sql::Statement& journal = s_->allJournal;
    while (journal.step())
        take(JournalKey(static_cast<std::int32_t>(journal.integer(0))), journal.text(1));
    sql::Statement& other = s_->allOther;
    while (other.step())
        take(std::string(other.text(0)), other.text(1));
}

void RegisterDatabase::JournalDocuments(JournalRange range, std::int64_t first, std::int64_t last, const JournalVisit& visit) const
{
    std::lock_guard lock(mutex_);
    if (!s_)
        return;
    sql::Statement& s = range == JournalRange::Sessions ? s_->bySession : s_->byDay;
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

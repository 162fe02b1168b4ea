#include "RegisterSchema.h"

#include "TransientParts.h"

#include <sqlite3.h>

#include <string>

namespace emu {

namespace {

// The tables both layouts have, as the first made them.
constexpr char kKept[] = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS state(key TEXT PRIMARY KEY, value TEXT, gen INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS state_gen ON state(gen);
CREATE TABLE IF NOT EXISTS paper(n INTEGER PRIMARY KEY, line TEXT NOT NULL, format INTEGER);
CREATE TABLE IF NOT EXISTS fn_document(number INTEGER NOT NULL, field TEXT NOT NULL, value BLOB NOT NULL,
  PRIMARY KEY(number, field)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS journal(number INTEGER PRIMARY KEY, session INTEGER, day INTEGER, type INTEGER,
  total INTEGER, time INTEGER, value BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS journal_session ON journal(session, number);
CREATE INDEX IF NOT EXISTS journal_day ON journal(day, number);
CREATE TABLE IF NOT EXISTS document(key TEXT PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID;
)";

// Version 2: what the register holds while it runs in numbered parts and lines, keyed by integers
// (rows of a rowid table keep bigger values on their page than keyed by text), the generation among
// the parts, on the page a call writes anyway.
constexpr char kHeld[] = R"(
CREATE TABLE held(part INTEGER PRIMARY KEY, data BLOB NOT NULL, gen INTEGER NOT NULL);
CREATE TABLE held_line(id INTEGER PRIMARY KEY, data BLOB, gen INTEGER NOT NULL);
CREATE INDEX held_line_gen ON held_line(gen);
)";

bool HasTable(sql::Connection& db, const char* name)
{
    sql::Statement s(db.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    s.bind(1, std::string_view(name));
    const bool found = s.step();
    s.reset();
    return found;
}

void SetVersion(sql::Connection& db)
{
    // An upsert, because a first-layout database already has the "schema" row holding 1.
    db.exec("INSERT INTO meta(key, value) VALUES('schema', " + std::to_string(kSchemaVersion) +
            ") ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

[[noreturn]] void Unreadable(const char* what)
{
    throw sql::Error(SQLITE_CORRUPT, what);
}

// The first layout's transient(part TEXT, data, gen) and transient_line(map TEXT, line, data, gen)
// into held and held_line, and its generation from meta.
void TakeFirstLayout(sql::Connection& db)
{
    const std::int64_t generation = db.integer("SELECT value FROM meta WHERE key = 'generation'");
    sql::Statement put(db.get(), "INSERT INTO held(part, data, gen) VALUES(?1, ?2, ?3)");
    // The generation becomes part 0, as both its data and its gen: a generation of 57 gives the
    // row (0, 57, 57).
    put.bind(1, std::int64_t{0}).bind(2, generation).bind(3, generation).run();
    Transient t;
    sql::Statement parts(db.get(), "SELECT part, data FROM transient");
    // Every old part is decoded into one Transient; any part that fails to decode aborts the
    // upgrade as corrupt.
    while (parts.step())
        if (!DecodeFirstLayoutPart(parts.text(0), parts.text(1), t))
            Unreadable("a part of what the register holds does not read");
    // Each part is encoded again in the new form from that Transient, all stamped with the current
    // generation.
    for (const TransientPart& part : TransientParts())
        put.bind(1, std::int64_t{part.id}).bindBlob(2, part.encode(t)).bind(3, generation).run();
    sql::Statement line(db.get(), "INSERT INTO held_line(id, data, gen) VALUES(?1, ?2, ?3)");
    // The receipt items decoded from the old parts become the rows of list 4, one row per item
    // index.
    for (std::size_t i = 0; i < t.receiptItems.size(); ++i)
        line.bind(1, TransientLineRow(4, static_cast<int>(i))).bindBlob(2, t.receiptItems[i]).bind(3, generation).run();
    sql::Statement lines(db.get(), "SELECT map, line, data, gen FROM transient_line");
    while (lines.step()) {
        int list = 0;
        // Old lists are matched by name; a name with no known list leaves list at 0, and its rows
        // are skipped.
        for (const TransientLines& l : TransientLineLists())
            if (lines.text(0) == l.name)
                list = l.id;
        if (list == 0)
            continue;
        line.bind(1, TransientLineRow(list, static_cast<int>(lines.integer(1))));
        if (lines.isNull(2))
            line.bindNull(2);
        else
            line.bindBlob(2, lines.text(2));
        // The old row keeps its own gen, and a NULL data stays the mark of a line gone.
        line.bind(3, lines.integer(3)).run();
    }
    // Dropped only after everything has been copied; from here on the generation lives in part 0.
    db.exec("DROP TABLE transient; DROP TABLE transient_line; DELETE FROM meta WHERE key = 'generation';");
}

} // namespace

int SchemaVersion(sql::Connection& db)
{
    // Zero means either a new database or the first layout; the meta table tells them apart.
    if (const std::int64_t version = db.integer("PRAGMA user_version"); version != 0)
        return static_cast<int>(version);
    if (!HasTable(db, "meta"))
        return 0;
    return static_cast<int>(db.integer("SELECT value FROM meta WHERE key = 'schema'"));
}

void CreateSchema(sql::Connection& db)
{
    db.exec(kKept);
    db.exec(kHeld);
    // A new register starts at generation 0.
    db.exec("INSERT INTO held(part, data, gen) VALUES(0, 0, 0)");
    SetVersion(db);
}

void UpgradeSchema(sql::Connection& db, int from)
{
    // The IF NOT EXISTS in kKept keeps the first layout's tables as they are; kHeld has no such
    // guard and runs only where those tables are still missing.
    if (from < 2) {
        db.exec(kKept);
        db.exec(kHeld);
        TakeFirstLayout(db);
    }
    SetVersion(db);
}

} // namespace emu

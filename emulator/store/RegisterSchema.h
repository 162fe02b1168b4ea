#pragma once
// The layout of a register's database and its version (PRAGMA user_version). Changes from one
// version to the next only add (tables, indexes, columns with a default), so a build works in a
// database of a later layout with the tables it knows; a database of an earlier layout is brought up
// to this one once, in one write transaction, by whichever process opens it first. The layout before
// versions were numbered says "schema" 1 in its meta table; builds of it refuse any other.
#include "Sqlite.h"

namespace emu {

inline constexpr int kSchemaVersion = 2;

// The layout's version of the database; 0 for one with no layout yet.
int SchemaVersion(sql::Connection& db);
// Lays out a new database at kSchemaVersion; inside a write transaction.
void CreateSchema(sql::Connection& db);
// Brings a database of layout from up to kSchemaVersion; inside a write transaction. Raises
// sql::Error (SQLITE_CORRUPT) when what it holds does not read.
void UpgradeSchema(sql::Connection& db, int from);

} // namespace emu

#pragma once
// The SQL of a schema declaration (schema_def.h): the statements that make
// and upgrade the embedded file, and the administrator's scripts.
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/schema_def.h"

namespace jxc::schema {

struct ScriptFile {
  QString name;  // "postgresql-upgrade-documents.sql"
  QString text;
};

// The scripts of src/db/schema, as the declaration makes them: the full
// schema per engine (sqlite.sql, postgresql.sql, sqlserver.sql) and per
// server engine one script for every step after the base
// (<engine>-<step>.sql), which a second run leaves as it is.
std::vector<ScriptFile> Scripts(const Schema& schema);

// The statements that make the whole schema in an empty SQLite database.
QStringList SqliteCreateStatements(const Schema& schema);

// What an SQLite file holds: the names of its tables and indexes, and
// "table.column" of the tables SqliteTablesToInspect names.
struct SqliteContents {
  QSet<QString> objects;
  QSet<QString> columns;
};
// The tables whose columns the upgrade needs to know (a step adds columns to
// them); usually none.
QStringList SqliteTablesToInspect(const Schema& schema);
// The statements that add to an older file what the steps after the base
// brought and it lacks; none when all is there. Each one can run on its own
// (a failed one is tried again at the next open).
QStringList SqliteUpgradeStatements(const Schema& schema, const SqliteContents& contents);

// Bytes of a SQL Server index key over these columns of the table (an
// nvarchar(n) takes 2n); -1 when a column is not there or of no known width.
int SqlServerKeyBytes(const Table& table, const std::vector<const char*>& columns);

// What is wrong with a declaration, one sentence each; empty when nothing.
QStringList Problems(const Schema& schema);

}  // namespace jxc::schema

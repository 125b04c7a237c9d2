#pragma once
// The tables of the jxc database, declared once for the three engines. The
// embedded file is created and brought up to date from this declaration
// (schema.cpp); the administrator's scripts in src/db/schema are generated
// from it (schema_sql.h; `cmake --build build --target update_schema_scripts`
// rewrites them, the test schema_scripts fails while a checked-in one differs).
//
// Older clients share the database: the tables of the step "base" are theirs
// and never change. Everything later is added by a step, named after its
// upgrade scripts (<engine>-<step>.sql), and must leave the client working on
// a server that has not had the step yet.
#include <QString>
#include <vector>

namespace jxc::schema {

// Engines, as a mask.
enum Engine : unsigned {
  kSqlite = 1u,
  kPostgres = 2u,
  kSqlServer = 4u,
  kServers = kPostgres | kSqlServer,
  kEveryEngine = kSqlite | kPostgres | kSqlServer,
};

// A column's type as each engine spells it.
struct Types {
  const char* sqlite;
  const char* postgres;
  const char* sqlServer;
};

enum ColumnFlag : unsigned {
  kNotNull = 1u,
  kPrimaryKey = 2u,  // the table's key, on the column itself
  // Numbered by the database: IDENTITY(1,1) on SQL Server; the PostgreSQL
  // type is serial, and SQLite numbers an INTEGER PRIMARY KEY itself.
  kAutoNumber = 4u,
  kNeverReused = 8u,  // SQLite: AUTOINCREMENT, numbers of deleted rows never come back
  // Compared as plain characters whatever the database's collation (texts
  // ordered against date bounds): COLLATE "C", COLLATE Latin1_General_BIN2.
  kBinaryOrder = 16u,
  // A table made by an earlier version of its step's script lacks it: the
  // step's upgrade script also adds it to a table that exists.
  kMayBeMissing = 32u,
};

struct Column {
  const char* name;
  Types type;
  unsigned flags = 0;
  const char* defaultValue = nullptr;  // SQL text
  // A persisted computed column (SQL Server): CAST(<computed> AS <type>).
  const char* computed = nullptr;
  unsigned engines = kEveryEngine;
  // The step that adds the column to a table that exists; nullptr: the table's.
  // Such a column is nullable or has a default.
  const char* since = nullptr;
};

struct Index {
  const char* name;
  std::vector<const char*> columns = {};
  bool unique = false;
  unsigned engines = kEveryEngine;
  const char* since = nullptr;  // nullptr: the table's step
  const char* where = nullptr;  // a filtered index
  // Engines where the step `retiredBy` drops an index of this name that an
  // earlier script made.
  unsigned retiredOn = 0;
  const char* retiredBy = nullptr;
};

struct Table {
  const char* name;
  const char* since;  // the step that adds it
  // Comment of the scripts (see Comment markup below).
  const char* note;
  std::vector<Column> columns = {};
  std::vector<const char*> primaryKey = {};  // a key over several columns
  const char* sqlServerKeyName = nullptr;    // that key's constraint name on SQL Server
  std::vector<Index> indexes = {};
};

// A row the server scripts insert into a new database.
struct Row {
  const char* table;
  const char* note;
  std::vector<const char*> columns = {};
  std::vector<QString> values = {};  // texts
  unsigned engines = kServers;
};

struct Step {
  const char* name;
  // Engines where the step is left to the administrator: its objects are not
  // in the full script, only in the step's own.
  unsigned optIn = 0;
  // What it adds, for the sentences of the scripts: "the document tables
  // (单据)", and "it" or "them".
  const char* adds = nullptr;
  const char* pronoun = nullptr;
  // Its upgrade scripts' header: what older clients see and what the client
  // does until the step is applied.
  const char* whileMissing = nullptr;
  // An opt-in step's own header, instead of the generated one.
  const char* header = nullptr;
};

struct Schema {
  std::vector<Step> steps;    // in the order they came
  std::vector<Table> tables;  // in the order of the full scripts
  std::vector<Row> rows;
  // Headers of the full scripts (sqlite.sql, postgresql.sql, sqlserver.sql).
  const char* sqliteHeader;
  const char* postgresHeader;
  const char* sqlServerHeader;
  // Set at the start of every SQL Server script.
  std::vector<const char*> sqlServerSessionOptions;
};

// Comment markup of notes and headers: lines run together into paragraphs
// that the scripts wrap; a line starting with two blanks is kept as it is
// (a command); an empty line separates paragraphs. A line starting with
// "[sqlite] ", "[postgres] ", "[sqlserver] " or "[servers] " is only for those
// engines. {Engine}, {engine} and {dbo} stand for "SQL Server", "sqlserver"
// and "dbo." (nothing on the other engines), {run} for the command that runs
// the script.

// The jxc database.
const Schema& JxcSchema();

}  // namespace jxc::schema

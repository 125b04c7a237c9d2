/*
 * Builds the single Schema value that describes the jxc database for SQLite, PostgreSQL and SQL
 * Server. It holds the ordered steps, each table with its per-engine columns and indexes, the rows
 * the server scripts insert, the script headers and the SQL Server session options. Small helpers
 * build the column lists that tables share (the product columns, the time stamps, the SHA-256
 * digest column), so each table declaration stays short. Declare fills the structure in the order
 * the full scripts print the tables, and JxcSchema keeps the result in a function-local static
 * that every caller shares. Every step name used in `.since` or `.retiredBy` must be an entry of
 * `steps`; Problems in schema_sql.cpp reports names that are not.
 */
#include "db/schema_def.h"

#include "jxc_version.h"

namespace jxc::schema {
namespace {

// Texts: a plain text on SQLite and PostgreSQL, nvarchar of the given width
// on SQL Server (its index keys are limited to 900 bytes, 2 per character).
Types Text(const char* sqlServer) { return {"TEXT", "text", sqlServer}; }
// "int" is 4 bytes on SQL Server, which is what SqlServerKeyBytes counts when this column is part
// of a key.
const Types kInteger{"INTEGER", "integer", "int"};
// On SQLite and SQL Server the type is a plain integer: an INTEGER PRIMARY KEY or IDENTITY(1,1)
// from kAutoNumber does the numbering. On PostgreSQL the serial type numbers the rows itself.
const Types kSerial{"INTEGER", "serial", "int"};
// The SHA-256 of a text, where SQL Server's key limit leaves no room for the text.
const Types kDigest{nullptr, nullptr, "binary(32)"};
// The expression SQL Server persists in num_key, through Define as CAST(... AS binary(32))
// PERSISTED. RTRIM runs before hashing, so two numbers that "=" treats as equal because they
// differ only in trailing blanks get the same 32 bytes and collide in the unique index.
constexpr const char* kDigestOfNum = "HASHBYTES('SHA2_256', RTRIM(num))";

// Number, name, brand, model and unit of measure, as every ledger holds them.
std::vector<Column> Product() {
  // Returns new vectors on each call, so Columns can splice the same five columns into several
  // tables. Each column is nvarchar(255), 510 key bytes on SQL Server, so an index that holds num
  // together with name (1020) goes over the 900-byte limit.
  return {{"num", Text("nvarchar(255)")},
          {"name", Text("nvarchar(255)")},
          {"brand", Text("nvarchar(255)")},
          {"unit", Text("nvarchar(255)")},
          {"specs", Text("nvarchar(255)")}};
}

// Columns one after the other.
std::vector<Column> Columns(std::initializer_list<std::vector<Column>> parts) {
  // Concatenation keeps the order of the parts: Columns({Product(), {quantity, time, place}})
  // gives num … specs, then quantity, time and place. CREATE TABLE prints the columns in exactly
  // this order.
  std::vector<Column> out;
  // Each part is copied element by element. An empty part adds nothing.
  for (const std::vector<Column>& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// 'yyyy-MM-dd HH:mm:ss', compared with 'yyyy-MM-dd' bounds.
Column Stamp(const char* name) { return {name, Text("nvarchar(30)"), kBinaryOrder}; }

// Comment markup (see schema_def.h): CommentLines joins the plain lines into one paragraph and
// rewraps it, so the line breaks here do not reach the script. Only the blank line starts a new
// paragraph.
const char* const kSqliteHeader = R"(Tables of the embedded (SQLite) database, as the client creates them in a new
file; it adds the later ones to an older file when it opens it.

Conventions shared with the server scripts: every text column holds the text
exactly as the client writes it; `time` holds 'yyyy-MM-dd HH:mm:ss' so that it
orders correctly against the 'yyyy-MM-dd' bounds of the ledger queries;
`quantity` is a whole number the database can SUM and that accepts quoted
decimal text ('12'). Column `unit` holds the model (型号) and `specs` the unit
of measure (单位).)";

// {run} becomes the psql command from RunCommand with the script's own file name. Because that
// line starts with two blanks, it is printed unwrapped.
const char* const kPostgresHeader = R"(Tables of the jxc database on PostgreSQL (for the administrator; the client
never creates tables on a server). Apply it as the owner of the database:
  {run}
Clients reach the server through the ODBC driver "PostgreSQL Unicode".

`time` holds 'yyyy-MM-dd HH:mm:ss' text and is compared with 'yyyy-MM-dd'
bounds; the "C" collation keeps that a plain byte order whatever the
database locale. `quantity` is an integer: the quoted decimal text the
client writes ('12') is cast implicitly. Column `unit` holds the model
(型号) and `specs` the unit of measure (单位).)";

// The two command lines start with two blanks, so they stay as they are; {run} becomes the sqlcmd
// command with -b. The session options that the text promises come from sqlServerSessionOptions
// below, which SessionOptions prints after the header.
const char* const kSqlServerHeader = R"(Tables of the jxc database on SQL Server 2012 or later (for the
administrator; the client never creates tables on a server). Create the
database and the login the clients use first, then run this script in it:
  sqlcmd -S HOST -U sa -Q "CREATE DATABASE jxc COLLATE Chinese_PRC_CI_AS"
  {run}
The script sets the session options its indexes need itself (sqlcmd starts
with QUOTED_IDENTIFIER off), so no -I is needed; -b stops at the first error.
Clients on Linux reach the server through FreeTDS's ODBC driver, registered
in odbcinst.ini under the name "SQL Server". This client binds every value
as a parameter; older clients write plain '...' literals, which SQL Server
reads in the database's code page: keep a Chinese (code page 936)
collation such as Chinese_PRC_CI_AS.

`time` holds 'yyyy-MM-dd HH:mm:ss' text and is compared with 'yyyy-MM-dd'
bounds; a binary collation keeps that a plain character order. `quantity`
is an int: this client binds whole numbers, the quoted decimal text older
clients write ('12') is converted implicitly. Column `unit` holds the model
(型号) and `specs` the unit of measure (单位). No index key is wider than 900
bytes (an nvarchar(n) column takes 2n).)";

// Used by StepHeader in place of its generated text. The [postgres] and [sqlserver] lines give
// each engine its own start of a sentence, and the untagged "nothing):" line completes it. Both
// join into one paragraph, so each engine reads one whole sentence. {Engine} and {dbo} take each
// engine's spelling.
const char* const kUniqueStockRowsHeader = R"(Opt-in: lets the database itself refuse a second stock row of a product in
a storeroom ({Engine}). Only for a database that no client older than
this release uses any more: an older client ignores a refused statement,
so its receipt of a product another client has just created writes the
ledger row while its stock row is refused, and the stock misses the
receipt without anyone being told. Clients of this release serialise
their own declarations of a new product and do not need the index.

List the duplicate stock rows first and merge each group into one row
(quantities summed, the latest time kept); the index cannot be created
while any remain:
  SELECT num, name, place, count(*) AS copies FROM {dbo}tab_total
  GROUP BY num, name, place HAVING count(*) > 1;
[postgres] then run it once as the owner of the database (running it again changes
[sqlserver] then run it once (running it again changes
nothing):
  {run}
To take the step back:
[postgres]   DROP INDEX ux_tab_total_num_name_place;
[sqlserver]   DROP INDEX ux_tab_total_place_name_num_key ON dbo.tab_total;
[sqlserver]
[sqlserver] (num, name, place) would make a 1220-byte key; the index holds place, name
[sqlserver] and the SHA-256 of the number (num_key, trailing blanks dropped as "="
[sqlserver] ignores them). Older clients read columns by name and insert
[sqlserver] with column lists, so the added column changes nothing for them. An index
[sqlserver] on a computed column needs the session options set below in every session
[sqlserver] that writes tab_total (ODBC and OLE DB connections have them by default).
[sqlserver] A database made by an earlier sqlserver.sql has the filtered index
[sqlserver] ux_tab_total_num_name_place instead: it is replaced.)";

// The order of the declarations matters: StepIndex compares step positions, the full scripts
// follow the order of `tables`, and Scripts emits one step script per step in this order.
Schema Declare() {
  Schema s;
  s.sqliteHeader = kSqliteHeader;
  s.postgresHeader = kPostgresHeader;
  s.sqlServerHeader = kSqlServerHeader;
  // SessionOptions prints each as "SET <option>;" at the start of every SQL Server script, full or
  // step. The filtered username index and the indexes on the computed num_key need these options
  // in the session.
  s.sqlServerSessionOptions = {"ANSI_NULLS ON",
                               "ANSI_PADDING ON",
                               "ANSI_WARNINGS ON",
                               "ARITHABORT ON",
                               "CONCAT_NULL_YIELDS_NULL ON",
                               "QUOTED_IDENTIFIER ON",
                               "NUMERIC_ROUNDABORT OFF"};

  // "base" must come first (Problems reports otherwise), and IsBase treats whatever is first as
  // the base. unique-stock-rows is opt-in only on the servers: its objects stay out of
  // postgresql.sql and sqlserver.sql but are in the SQLite full script and the SQLite upgrade.
  // Each later step with a whileMissing text gets a generated header from StepHeader; an opt-in
  // step supplies its own `.header`.
  s.steps = {
      {.name = "base"},
      {.name = "unique-stock-rows",
       .optIn = kServers,
       .adds = "the unique index of the stock rows",
       .pronoun = "it",
       .header = kUniqueStockRowsHeader},
      {.name = "upgrade-min-stock",
       .adds = "the minimum stock table",
       .pronoun = "it",
       .whileMissing = R"(Older clients never read the table; until it exists the stock overview
lists the stock without minimums.
[sqlserver] A table made by the first version of this script has the
[sqlserver] unique index on (num, name, place), 1220 bytes wide: it is replaced by the
[sqlserver] index of sqlserver.sql (place, name and the SHA-256 of the number).)"},
      {.name = "upgrade-documents",
       .adds = "the document tables (单据)",
       .pronoun = "them",
       .whileMissing = R"(Older clients never read the tables and the ledgers keep their columns.
Until the tables exist this client books as before, without documents.)"},
      {.name = "upgrade-user-rights",
       .adds = "the operator rights table",
       .pronoun = "it",
       .whileMissing = R"(Older clients never read the table; until it exists every operator has the
rights of his account id, no account is disabled, and the operator
management page says that the table is missing.)"},
      {.name = "upgrade-stocktake",
       .adds = "the stocktake tables (库存盘点)",
       .pronoun = "them",
       .whileMissing = R"(Older clients never read the tables and the ledgers keep their columns.
Until the tables exist the stocktake page says this script is missing;
everything else works as before.)"},
      {.name = "upgrade-product-codes",
       .adds = "the product code table (条码)",
       .pronoun = "it",
       .whileMissing = R"(Older clients never read the table; until it exists the product numbers
still work as codes and the 条码 dialog says that the table is missing.)"},
      {.name = "upgrade-transfers",
       .adds = "the transit table of transfers (调拨在途)",
       .pronoun = "it",
       .whileMissing = R"(Older clients never read the table and the ledgers keep their columns.
Until it exists a transfer is booked in one step as before: the goods leave
the source and arrive in the target at once.)"},
  };

  // ---- The tables older clients use --------------------------------------

  s.tables.push_back({
      .name = "tab_total",
      .since = "base",
      .note = R"(The stock (库存): one row per product and storeroom, `time` its last receipt.
A product has one stock row per storeroom: (num, name, place) identifies it.
[sqlite] The client looks before creating a row; the unique index stops two
[sqlite] clients that create the same product at the same moment. A file made
[sqlite] before the index existed gets it when the client opens the file, unless
[sqlite] the file already holds such duplicates (then it works on without the index).
[servers] This client serialises its own declarations of a new product; the unique
[servers] index that also stops older clients is an opt-in step
[servers] ({engine}-unique-stock-rows.sql, see its header for what it costs them).)",
      .columns = Columns({Product(),
                          {{"quantity", kInteger},
                           Stamp("time"),
                           {"place", Text("nvarchar(100)")},
                           {.name = "num_key",
                            .type = kDigest,
                            .computed = kDigestOfNum,
                            .engines = kSqlServer,
                            .since = "unique-stock-rows"}}}),
      .indexes = {{"ix_tab_total_place_name", {"place", "name"}},
                  {.name = "ux_tab_total_num_name_place",
                   .columns = {"num", "name", "place"},
                   .unique = true,
                   .engines = kSqlite | kPostgres,
                   .since = "unique-stock-rows",
                   .retiredOn = kSqlServer,
                   .retiredBy = "unique-stock-rows"},
                  {.name = "ux_tab_total_place_name_num_key",
                   .columns = {"place", "name", "num_key"},
                   .unique = true,
                   .engines = kSqlServer,
                   .since = "unique-stock-rows"}},
  });

  // A base table: its columns and index are in every full script, and no step script touches it.
  // On SQL Server the (place, time) key is 200 + 60 = 260 bytes.
  s.tables.push_back({
      .name = "chu_ku",
      .since = "base",
      .note = "The stock-out ledger (出库): one row per product issued, `log` the project it went to.",
      .columns = Columns(
          {Product(),
           {{"quantity", kInteger}, Stamp("time"), {"place", Text("nvarchar(100)")}, {"log", Text("nvarchar(255)")}}}),
      .indexes = {{"ix_chu_ku_place_time", {"place", "time"}}},
  });

  // Same columns as chu_ku without `log`, and the same 260-byte (place, time) key on SQL Server.
  s.tables.push_back({
      .name = "ru_ku",
      .since = "base",
      .note = "The stock-in ledger (入库): one row per product received.",
      .columns = Columns({Product(), {{"quantity", kInteger}, Stamp("time"), {"place", Text("nvarchar(100)")}}}),
      .indexes = {{"ix_ru_ku_place_time", {"place", "time"}}},
  });

  // A base table with one index, of 200 bytes on SQL Server (nvarchar(100) × 2).
  s.tables.push_back({
      .name = "xiangmu_mc",
      .since = "base",
      .note = "The projects (项目) of each storeroom: `ming_cheng` the name, `di_dian` the storeroom.",
      .columns = {{"ming_cheng", Text("nvarchar(255)")}, {"di_dian", Text("nvarchar(100)")}},
      .indexes = {{"ix_xiangmu_mc_di_dian", {"di_dian"}}},
  });

  // id is a column-level key: Define adds PRIMARY KEY, and on SQL Server also NOT NULL. state
  // defaults to "0". The two index entries share a name, but their engine masks do not overlap, so
  // the per-engine name check in Problems accepts them.
  s.tables.push_back({
      .name = "user_tab",
      .since = "base",
      .note = "The operators; `address` is the storeroom an operator works in.",
      .columns = {{"id", kInteger, kPrimaryKey},
                  {"username", Text("nvarchar(100)")},
                  {"password", Text("nvarchar(100)")},
                  {"address", Text("nvarchar(100)")},
                  {"state", kInteger, 0, "0"}},
      // SQL Server's unique index takes one NULL only; filtered, it lets
      // NULL names repeat as the other engines do.
      .indexes =
          {{.name = "ux_user_tab_username", .columns = {"username"}, .unique = true, .engines = kSqlite | kPostgres},
           {.name = "ux_user_tab_username",
            .columns = {"username"},
            .unique = true,
            .engines = kSqlServer,
            .where = "username IS NOT NULL"}},
  });

  // One text column; its single row comes from `rows` below and is inserted only by the server
  // scripts.
  s.tables.push_back({
      .name = "banben",
      .since = "base",
      .note = "The release (版本) the clients compare their own version with.",
      .columns = {{"version", Text("nvarchar(50)")}},
  });

  // ---- Added by this client ------------------------------------------------

  s.tables.push_back({
      .name = "min_stock",
      .since = "upgrade-min-stock",
      .note = R"(The minimum stock of a stock row (same key as tab_total); a row without
one has no minimum. Only the stock overview reads and writes it.
[sqlserver] It writes only through MERGE ... WITH (HOLDLOCK), which never adds a
[sqlserver] second row for a key. The unique index backs that up: (num, name, place)
[sqlserver] would be 1220 bytes, so it holds the number as its SHA-256 (num_key,
[sqlserver] trailing blanks dropped as "=" ignores them) after place and name. Its
[sqlserver] (place, name) prefix serves the overview's join and the MERGE.)",
      .columns = {{"num", Text("nvarchar(255)")},
                  {"name", Text("nvarchar(255)")},
                  {"place", Text("nvarchar(100)")},
                  {"min_quantity", kInteger},
                  {.name = "num_key",
                   .type = kDigest,
                   .flags = kMayBeMissing,
                   .computed = kDigestOfNum,
                   .engines = kSqlServer}},
      .indexes = {{.name = "ux_min_stock_num_name_place",
                   .columns = {"num", "name", "place"},
                   .unique = true,
                   .engines = kSqlite | kPostgres,
                   .retiredOn = kSqlServer,
                   .retiredBy = "upgrade-min-stock"},
                  {.name = "ux_min_stock_place_name_num_key",
                   .columns = {"place", "name", "num_key"},
                   .unique = true,
                   .engines = kSqlServer}},
  });

  // A key over two columns, printed as a table-level PRIMARY KEY after the columns and named
  // pk_user_rights on SQL Server through CONSTRAINT. Its width there is 4 + 100 = 104 bytes.
  // `name` is TEXT on SQLite and varchar(50) on PostgreSQL.
  s.tables.push_back({
      .name = "user_rights",
      .since = "upgrade-user-rights",
      .note = R"(What the client lets each operator do, beyond the rules of the account ids
(1: super administrator, 2: no stock-in), and whether the account is
disabled: one row per operator and name ('issue', 'receive',
'edit_minimums', 'manage_operators', 'disabled'), value 1 or 0. A name
without a row keeps what the id rule gives, so a right added later needs
rows, not columns. Older clients never read it (a disabled operator can
still log in with them).)",
      .columns = {{"user_id", kInteger, kNotNull},
                  {"name", {"TEXT", "varchar(50)", "nvarchar(50)"}, kNotNull},
                  {"value", kInteger, kNotNull}},
      .primaryKey = {"user_id", "name"},
      .sqlServerKeyName = "pk_user_rights",
  });

  // A table of a later step, created whole by that step's script, so NOT NULL columns without
  // defaults are allowed. SQL Server key widths: doc_no 40, (kind, time) 8 + 60 = 68, (place,
  // time) 260.
  s.tables.push_back({
      .name = "danju",
      .since = "upgrade-documents",
      .note = R"(Documents (单据): every stock-out, stock-in, reversal and return this
client books is one numbered document over the ledger rows it wrote in the
same transaction. Older clients never read these tables; the ledgers keep
exactly their columns. `doc_no` is kind + day + serial ('CK20240305-0007'),
unique; `serial` the number within kind and day (the stamp's date). `ref_no`
names the document a reversal (HC) or return (TK) was booked against ('' for
none), `reversed_by` the reversal of this one (NULL while there is none).)",
      .columns = {{"doc_no", Text("nvarchar(20)"), kNotNull},
                  {"kind", Text("nvarchar(4)"), kNotNull},
                  {"serial", kInteger, kNotNull},
                  Stamp("time"),
                  {"place", Text("nvarchar(100)")},
                  {"project", Text("nvarchar(255)")},
                  {"account", Text("nvarchar(100)")},
                  {"ref_no", Text("nvarchar(20)")},
                  {"reason", Text("nvarchar(255)")},
                  {"reversed_by", Text("nvarchar(20)")}},
      .indexes = {{"ux_danju_doc_no", {"doc_no"}, true},
                  {"ix_danju_kind_time", {"kind", "time"}},
                  {"ix_danju_place_time", {"place", "time"}}},
  });

  // Column order: doc_no and line_no, then the five product columns, then the rest. `returned` and
  // `ref_line` are NOT NULL with default "0", so an insert that names neither gets 0 in both. The
  // unique (doc_no, line_no) key is 40 + 4 = 44 bytes on SQL Server.
  s.tables.push_back({
      .name = "danju_mx",
      .since = "upgrade-documents",
      .note = R"(The lines of a document: each one records the content of the ledger row it
wrote (num … specs and quantity here, time, place and the project, which
is the ledger's `log`, as the document and the line hold them), so the pair
is found again without a key in the ledger. `quantity` carries the sign
written to the ledger (negative on a reversal or return); `returned` how
much of an issued line came back; `ref_line` the line of the original (0
for none).)",
      .columns = Columns({{{"doc_no", Text("nvarchar(20)"), kNotNull}, {"line_no", kInteger, kNotNull}},
                          Product(),
                          {{"quantity", kInteger, kNotNull},
                           {"project", Text("nvarchar(255)")},
                           {"returned", kInteger, kNotNull, "0"},
                           {"ref_line", kInteger, kNotNull, "0"}}}),
      .indexes = {{"ux_danju_mx_doc_line", {"doc_no", "line_no"}, true}},
  });

  // id becomes INTEGER PRIMARY KEY on SQLite, serial PRIMARY KEY on PostgreSQL and int
  // IDENTITY(1,1) NOT NULL PRIMARY KEY on SQL Server. The unique open_slot key is 220 bytes there.
  s.tables.push_back({
      .name = "pandian",
      .since = "upgrade-stocktake",
      .note = R"(Stocktakes (库存盘点): a count of one storeroom's stock, open while the
operators count, then posted as one stocktake document (PD) or voided.
Older clients never read these tables. `open_slot` holds the storeroom
while the count is open and '#' + id once it is closed, so the unique key
on it lets one open count per storeroom exist, whoever starts it.)",
      .columns = {{"id", kSerial, kPrimaryKey | kAutoNumber},
                  {"place", Text("nvarchar(100)"), kNotNull},
                  {"keyword", Text("nvarchar(100)")},
                  Stamp("started"),
                  {"account", Text("nvarchar(100)")},
                  {"state", Text("nvarchar(10)"), kNotNull},
                  {"open_slot", Text("nvarchar(110)"), kNotNull},
                  {"doc_no", Text("nvarchar(20)")}},
      .indexes = {{"ux_pandian_open_slot", {"open_slot"}, true}},
  });

  // The table-level key (pandian_id, line_no) has no sqlServerKeyName, so the server names the
  // constraint and KeyWidths labels it "primary key" (8 bytes). counted is nullable and defaults
  // to nothing.
  s.tables.push_back({
      .name = "pandian_mx",
      .since = "upgrade-stocktake",
      .note = R"(The lines of a count: the product as the stock row held it, its stock when
the count started (`book_qty`) and the quantity counted (NULL: not yet).)",
      .columns = Columns({{{"pandian_id", kInteger, kNotNull}, {"line_no", kInteger, kNotNull}},
                          Product(),
                          {{"book_qty", kInteger, kNotNull}, {"counted", kInteger}}}),
      .primaryKey = {"pandian_id", "line_no"},
  });

  // kNeverReused adds AUTOINCREMENT on SQLite only; Define ignores it elsewhere. The SQL Server
  // entry of ix_product_code_num keeps num alone (510 bytes); with name it would be 1020 bytes,
  // which Problems reports as over kSqlServerKeyLimit.
  s.tables.push_back({
      .name = "product_code",
      .since = "upgrade-product-codes",
      .note = R"(Product codes (条码) a hand scanner reads: each code belongs to one product
(number and name), a product may have several; the product number itself
works as a code without a row. Older clients never read it.
[sqlserver] The index on the number leaves the name out (the key would be 1020 bytes).)",
      .columns = {{"id", kSerial, kPrimaryKey | kAutoNumber | kNeverReused},
                  {"code", {"TEXT", "varchar(100)", "nvarchar(100)"}, kNotNull},
                  {"num", Text("nvarchar(255)"), kNotNull},
                  {"name", Text("nvarchar(255)"), kNotNull}},
      .indexes = {{"ux_product_code_code", {"code"}, true},
                  {.name = "ix_product_code_num", .columns = {"num", "name"}, .engines = kSqlite | kPostgres},
                  {.name = "ix_product_code_num", .columns = {"num"}, .engines = kSqlServer}},
  });

  // received and taken_back default to 0, so a dispatch row needs only `sent`. The (target,
  // doc_no) index is 200 + 40 = 240 bytes on SQL Server.
  s.tables.push_back({
      .name = "diaobo_zt",
      .since = "upgrade-transfers",
      .note = R"(Transfers in transit (调拨在途): one row per line of a transfer document (DB)
booked in two steps. The goods left `source` when the transfer was
dispatched (its issue rows are written then) and are in nobody's stock
until the target receives them (签收: `received`, receipt rows and a DR
document) or the source takes them back (退回: `taken_back`, red-ink issue
rows and a DT document). `sent - received - taken_back` is in transit. A
transfer document without rows here was booked in one step. Older clients
never read it.)",
      .columns = {{"doc_no", Text("nvarchar(20)"), kNotNull},
                  {"line_no", kInteger, kNotNull},
                  {"source", Text("nvarchar(100)"), kNotNull},
                  {"target", Text("nvarchar(100)"), kNotNull},
                  {"sent", kInteger, kNotNull},
                  {"received", kInteger, kNotNull, "0"},
                  {"taken_back", kInteger, kNotNull, "0"}},
      .indexes = {{"ux_diaobo_zt_doc_line", {"doc_no", "line_no"}, true},
                  {"ix_diaobo_zt_target", {"target", "doc_no"}}},
  });

  // Row.engines keeps its default kServers, so only postgresql.sql and sqlserver.sql insert this
  // row. The value is JXC_VERSION from the build, quoted by Literal (N'...' on SQL Server).
  s.rows.push_back({.table = "banben",
                    .note = "The release the clients compare their own version with.",
                    .columns = {"version"},
                    .values = {QStringLiteral(JXC_VERSION)}});
  // Every char pointer in `s` refers to a string literal, so it stays valid for the whole program
  // after the copy into the static.
  return s;
}

}  // namespace

// The static is initialised on the first call (thread-safe since C++11), and later calls return
// the same object without building it again.
const Schema& JxcSchema() {
  static const Schema schema = Declare();
  return schema;
}

}  // namespace jxc::schema

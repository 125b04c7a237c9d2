// The tables the client expects (SQLite script compiled in, PostgreSQL script
// loaded by the test server) and the embedded demo database.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>
#include <functional>

#include "core/db_engines.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "db/schema_def.h"
#include "db/schema_sql.h"
#include "ledger/stocktake/stocktake.h"
#include "ledger/workspace.h"
#include "settings/ini_file.h"

namespace jxc::test {
namespace {

// A script of src/db/schema as text ("" when it cannot be read).
QString SchemaScript(const QString& name) {
  // JXC_SCHEMA_DIR is a string literal fixed at build time, so the script is read from the source
  // tree and not from the installed client. A missing file and an empty one read the same.
  QFile f(QStringLiteral(JXC_SCHEMA_DIR "/") + name);
  // The default QString is empty, and every caller asserts on isEmpty, so an unreadable script
  // fails the test at that point rather than running as no statements.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// ---------------------------------------------------------------------------
// The declaration (src/db/schema_def.cpp) and what the engines make of it.

bool Is(const char* a, const char* b) { return a && b && qstrcmp(a, b) == 0; }

// Whether the full schema of the engine holds what a step brought (the
// server scripts leave opt-in steps to the administrator).
bool InFullSchema(const char* step, schema::Engine engine) {
  // optIn is an engine bitmask: a step that names the engine there is not in that engine's full
  // schema. A step opted in for kPostgres alone gives false for kPostgres and true for kSqlite.
  for (const schema::Step& s : schema::JxcSchema().steps)
    if (Is(s.name, step)) return !(s.optIn & engine);
  // A name matching no declared step, including a null one (Is is false for null), counts as
  // outside the schema.
  return false;
}

// Every column ("table.column type notnull default [collation]") and every
// index ("table index unique columns") of the embedded file or the server
// database, for comparing two of them.
QStringList SqliteShape(TestWorkspace& ws) {
  // Column rows end in p.pk, the column's place in the primary key (0 when none). Index rows keep
  // only origin 'c', the indexes made by CREATE INDEX, and leave out those SQLite makes for UNIQUE
  // or PRIMARY KEY constraints. The group_concat reads the index's columns in seqno order, so the
  // row shows key order.
  return ws.Column(QStringLiteral(
             "select m.name||'.'||p.name||' '||p.type||' '||p.\"notnull\"||' '||coalesce(p.dflt_value, '')||' '||p.pk "
             "from sqlite_master m join pragma_table_info(m.name) p where m.type = 'table' "
             "and m.name not like 'sqlite%' order by m.name, p.cid")) +
         ws.Column(
             QStringLiteral("select m.name||' '||l.name||' '||l.\"unique\"||' '||(select group_concat(name, ',') from "
                            "(select name from pragma_index_info(l.name) order by seqno)) from sqlite_master m "
                            "join pragma_index_list(m.name) l where m.type = 'table' and l.origin = 'c' order by 1"));
}

QStringList PostgresShape(TestWorkspace& ws) {
  // attnum > 0 skips system columns, and attisdropped hides columns that were dropped but stay in
  // the catalogue. format_type shows modifiers such as a varchar length, pg_get_expr gives the
  // default as SQL text, and the left join leaves the collation part empty when none is set. The
  // index part holds the whole indexdef, primary keys included, ordered by the full string, so two
  // databases of the same shape give equal lists.
  return ws.ServerColumn(QStringLiteral(
             "select c.relname||'.'||a.attname||' '||format_type(a.atttypid, a.atttypmod)||' '||a.attnotnull||' '||"
             "coalesce(pg_get_expr(d.adbin, d.adrelid), '')||' '||coalesce(co.collname, '') "
             "from pg_attribute a join pg_class c on c.oid = a.attrelid "
             "join pg_namespace n on n.oid = c.relnamespace "
             "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
             "left join pg_collation co on co.oid = a.attcollation "
             "where n.nspname = 'public' and c.relkind = 'r' and a.attnum > 0 and not a.attisdropped "
             "order by c.relname, a.attnum")) +
         ws.ServerColumn(
             QStringLiteral("select tablename||' '||indexdef from pg_indexes where schemaname = 'public' order by 1"));
}

// The real declaration is sound, and each kind of mistake is caught before
// a script is written.
TEST(SchemaDeclarationTest, ProblemsAreFound) {
  // Problems returns one message per fault found, so an empty list is the only sign of a sound
  // declaration.
  EXPECT_EQ(schema::Problems(schema::JxcSchema()), QStringList());

  // A Types holds one type per engine. The third, nvarchar(255), is what the SQL Server width
  // check uses: two such columns in one key take 2 × 255 × 2 = 1020 bytes, the figure the second
  // case expects.
  const schema::Types text{"TEXT", "text", "nvarchar(255)"};
  const schema::Types integer{"INTEGER", "integer", "int"};
  // Each case is a one-table schema with a single mistake. The test only asks that the expected
  // text appear among the problems, so further messages do not fail it.
  struct Case {
    const char* what;
    schema::Table table;
    const char* problem;  // part of the one problem expected
  } cases[] = {
      {"index over a missing column",
       {.name = "t", .since = "base", .note = "", .columns = {{"a", text}}, .indexes = {{"ix_t", {"a", "b"}}}},
       "no column b"},
      {"key too wide for SQL Server",
       {.name = "t",
        .since = "base",
        .note = "",
        .columns = {{"a", text}, {"b", text}},
        .indexes = {{"ix_t", {"a", "b"}}}},
       "key of 1020 bytes"},
      {"column added later, NOT NULL without a default",
       {.name = "t",
        .since = "base",
        .note = "",
        .columns = {{"a", text}, {.name = "b", .type = integer, .flags = schema::kNotNull, .since = "later"}}},
       "nullable or with a default"},
      {"unknown step",
       {.name = "t",
        .since = "base",
        .note = "",
        .columns = {{"a", text}},
        .indexes = {{.name = "ix_t", .columns = {"a"}, .since = "never"}}},
       "unknown step never"},
      {"column missing on an engine of its index",
       {.name = "t",
        .since = "base",
        .note = "",
        .columns = {{.name = "a", .type = text, .engines = schema::kSqlite}},
        .indexes = {{"ix_t", {"a"}}}},
       "no column a on PostgreSQL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Schema for each case, so one case's table never shows up in another's problems.
    schema::Schema broken;
    // Every broken schema declares just the steps base and later. That makes later valid for the
    // NOT NULL case and leaves never as the only unknown step.
    broken.steps = {{.name = "base"}, {.name = "later"}};
    broken.tables = {c.table};
    const QStringList problems = schema::Problems(broken);
    // ASSERT inside the loop ends the whole test at the first case that finds nothing.
    ASSERT_FALSE(problems.isEmpty());
    // The problems are joined with " | ", so the expected text may sit in any one message, and the
    // failure output shows all of them.
    EXPECT_TRUE(problems.join(QStringLiteral(" | ")).contains(QString::fromUtf8(c.problem)))
        << problems.join(QStringLiteral(" | ")).toStdString();
  }
}

// ---------------------------------------------------------------------------
// What the statements of the client need from the columns, on both engines.

class SchemaTest : public EngineTest {
 protected:
  void SetUp() override {
    // EngineTest::SetUp skips the PostgreSQL variant when no server is set up. GTEST_SKIP only
    // leaves that function, so the skip has to be checked again here before connecting.
    EngineTest::SetUp();
    // HasFailure covers a server that was set up but failed, so Connect never runs against a
    // half-made workspace.
    if (IsSkipped() || HasFailure()) return;
    // Connect asserts inside SetUp; a fatal failure there keeps the test body from running.
    Connect();
  }
  // First row's column after a statement that must run.
  std::string First(const QString& sql, const char* column) {
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT. A failed
    // statement is still reported, and the read below then returns the marker.
    EXPECT_TRUE(rs.OpenStatement(sql)) << sql.toStdString() << ": " << rs.LastError().toStdString();
    QString v;
    // "<false>" cannot be a stored value here, so a failed read shows in the comparison instead of
    // reading as an empty string.
    if (!rs.ReadText(QString::fromUtf8(column), v)) return "<false>";
    return v.toStdString();
  }
  int Count(const QString& sql) {
    EXPECT_TRUE(rs.OpenStatement(sql)) << sql.toStdString() << ": " << rs.LastError().toStdString();
    // The count comes from whatever the statement left open, so a failed statement gives the count
    // of a failed open, which the caller's expected number will not match.
    return rs.RecordCount();
  }
};

TEST_P(SchemaTest, StockQuantityTakesQuotedDecimalTextAndSums) {
  // The quantity is written as a quoted text literal, so each engine must turn '12' into the
  // column's number for the sum below to work.
  ASSERT_TRUE(
      rs.OpenStatement("insert into tab_total (num,name,brand,unit,specs,quantity,time,place) values "
                       "('P1','交换机','华为','S5735','台','12','2024-03-05 14:07:09','北京')"));
  // The same product in a second storeroom. The per-place reads still see 12, while the grouped
  // sum adds 12 + 7 = 19.
  ASSERT_TRUE(
      rs.OpenStatement("insert into tab_total (num,name,brand,unit,specs,quantity,time,place) values "
                       "('P1','交换机','华为','S5735','台','7','2024-03-06 09:00:00','宁波')"));
  EXPECT_EQ(First("select * from tab_total where  place = '北京'", "quantity"), "12");
  // The model stays in `unit`, the unit of measure in `specs`.
  EXPECT_EQ(First("select * from tab_total where  place = '北京'", "unit"), "S5735");
  EXPECT_EQ(First("select * from tab_total where  place = '北京'", "specs"), "台");

  // The "总库房" statement sums over every storeroom.
  EXPECT_EQ(First(" select num,name,brand,unit,specs,sum(quantity) as quantity from tab_total group by num , "
                  "name , brand,unit,specs",
                  "quantity"),
            "19");

  // Stock is written back as an absolute figure in quotes.
  ASSERT_TRUE(
      rs.OpenStatement("update tab_total set quantity='3'  where num ='P1' and name = '交换机' and place = '北京'"));
  // Only the 北京 row matches the place in the filter, so one row changes and the 宁波 row keeps 7.
  EXPECT_EQ(rs.RowsAffected(), 1);
  // "3", not 15 or 9: the update replaces the stock figure rather than adding to it.
  EXPECT_EQ(First("select * from tab_total where  place = '北京'", "quantity"), "3");
  // Not a whole number: refused rather than stored as something else.
  if (OnPostgres()) {
    // Only the server is expected to refuse a non-numeric quantity; the embedded engine is not
    // checked for it.
    EXPECT_FALSE(rs.OpenStatement("update tab_total set quantity='abc' where place = '北京'"));
  }
}

TEST_P(SchemaTest, LedgerTimeOrdersAgainstDateOnlyBounds) {
  // The times sit on both sides of each bound: the end of the leap day 2024-02-29, the first
  // second of the range, the last second of 2024-03-05, the first two seconds of 2024-03-06, and a
  // later month.
  const char* times[] = {"2024-02-29 23:59:59", "2024-03-01 00:00:00", "2024-03-05 23:59:59",
                         "2024-03-06 00:00:00", "2024-03-06 00:00:01", "2024-12-01 08:00:00"};
  // Each time goes into both ledgers, so chu_ku and ru_ku each hold the same six 北京 rows and the
  // range queries on them must agree.
  for (const char* t : times) {
    ASSERT_TRUE(
        rs.OpenStatement(QStringLiteral("insert into chu_ku (num,name,brand,unit,specs,quantity,time,place,log) "
                                        "values ('P1','网线','安普','CAT6','箱','2','%1','北京','国贸')")
                             .arg(QLatin1String(t))));
    ASSERT_TRUE(rs.OpenStatement(QStringLiteral("insert into ru_ku (num,name,brand,unit,specs,quantity,time,place) "
                                                "values ('P1','网线','安普','CAT6','箱','5','%1','北京')")
                                     .arg(QLatin1String(t))));
  }
  // 2024-03-01 to 2024-03-05: the upper bound is the following day, no time part.
  ASSERT_TRUE(rs.OpenStatement(
      "select * from chu_ku where time>= '2024-03-01' and time<='2024-03-06' and place ='北京' order by time"));
  // Of the six, only 2024-03-01 00:00:00 and 2024-03-05 23:59:59 count. A row at exactly
  // 2024-03-06 00:00:00 must fall outside <= '2024-03-06', and one at 02-29 23:59:59 before it.
  ASSERT_EQ(rs.RecordCount(), 2);
  QString first;
  // ReadText reads the current row, which after opening is the first one, so with order by time it
  // is the earliest time in the range.
  rs.ReadText(QStringLiteral("time"), first);
  EXPECT_EQ(first.toStdString(), "2024-03-01 00:00:00");
  // ru_ku must give the same count as chu_ku under the client's bounds.
  EXPECT_EQ(Count("select * from ru_ku where time>= '2024-03-01' and time<='2024-03-06' and place ='北京'"), 2);
  // Ordering is by date, including the year boundary.
  EXPECT_EQ(First("select * from ru_ku where place ='北京' order by time desc", "time"), "2024-12-01 08:00:00");
}

TEST_P(SchemaTest, OperatorsProjectsAndVersion) {
  // The row is given an explicit id, so the later ReadInteger can check the id comes back as the
  // stored number.
  ASSERT_TRUE(
      rs.OpenStatement("insert into user_tab (id, username, password, address, state) "
                       "values (1, 'admin', 'Pw', '总库房', 0)"));
  ASSERT_TRUE(rs.OpenStatement("update user_tab set state=1 where username='admin'"));
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab where username='admin'"));
  int id = 0, state = 0;
  // ReadInteger reports whether the column could be read, so id and state keep 0 when a read fails
  // and the EXPECT_EQ below catch it as well.
  EXPECT_TRUE(rs.ReadInteger(QStringLiteral("id"), id));
  EXPECT_TRUE(rs.ReadInteger(QStringLiteral("state"), state));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(state, 1);
  // The password compares byte for byte in the client: stored exactly.
  EXPECT_EQ(First("select * from user_tab where username='admin'", "password"), "Pw");

  // Two projects in two storerooms, so the filter on di_dian must pick out exactly one.
  ASSERT_TRUE(rs.OpenStatement("insert into xiangmu_mc (ming_cheng,di_dian) values ('国贸大厦','北京')"));
  ASSERT_TRUE(rs.OpenStatement("insert into xiangmu_mc (ming_cheng,di_dian) values ('宁波港','宁波')"));
  EXPECT_EQ(First("select ming_cheng from xiangmu_mc where di_dian='宁波'", "ming_cheng"), "宁波港");
  ASSERT_TRUE(rs.OpenStatement("delete from xiangmu_mc where ming_cheng='国贸大厦' and di_dian='北京'"));
  // A delete reports its rows through RowsAffected as an update does; exactly one project matched
  // both name and storeroom.
  EXPECT_EQ(rs.RowsAffected(), 1);

  // banben holds the release text that the client reads back as a string.
  ASSERT_TRUE(rs.OpenStatement("insert into banben (version) values ('2.9')"));
  EXPECT_EQ(First("select * from banben", "version"), "2.9");
}

TEST_P(SchemaTest, LookupColumnsAreIndexed) {
  // SQLite stores no sql text for the indexes it makes itself, so "sql is not null" keeps just the
  // indexes made by CREATE INDEX. On PostgreSQL, pg_indexes gives the full index definition.
  const QString query =
      OnPostgres() ? QStringLiteral("select indexdef from pg_indexes where schemaname = 'public' order by indexname")
                   : QStringLiteral(
                         "select sql from sqlite_master where type = 'index' and sql is not null "
                         "order by name");
  QStringList defs = Column(query);
  // Both engines' texts are brought to one form: whitespace collapsed, lower case, no "public."
  // schema, no " using btree", no quotes. "CREATE INDEX ix_tab_total_place_name ON
  // public.tab_total USING btree (place, name)" becomes "create index ix_tab_total_place_name on
  // tab_total (place, name)".
  for (QString& d : defs)
    d = d.simplified()
            .toLower()
            .remove(QLatin1String("public."))
            .remove(QLatin1String(" using btree"))
            .remove(QLatin1Char('"'));
  // Each check is a substring match on the table and column list, so the index names do not matter
  // for the five lookups.
  const auto has = [&](const char* expected) {
    return std::any_of(defs.begin(), defs.end(), [&](const QString& d) { return d.contains(QLatin1String(expected)); });
  };
  // The column order is part of each expected text, so (place, time) is needed; an index on (time,
  // place) would not match.
  for (const char* expected : {"on chu_ku (place, time)", "on ru_ku (place, time)", "on tab_total (place, name)",
                               "on xiangmu_mc (di_dian)", "on user_tab (username)"})
    EXPECT_TRUE(has(expected)) << expected << " in " << defs.join(" | ").toStdString();
  // The embedded file keeps the unique stock-row index; on a server it is an
  // opt-in step, since older clients sharing the database lose receipts to it.
  EXPECT_EQ(has("unique index ux_tab_total_num_name_place on tab_total (num, name, place)"), !OnPostgres())
      << defs.join(" | ").toStdString();
}

// A product has one stock row per storeroom, whoever inserts it, once the
// server has the opt-in index (applying the step twice changes nothing).
TEST_P(SchemaTest, OneStockRowPerProductAndStoreroom) {
  if (OnPostgres()) {
    // Only the server needs the step: on the embedded file the unique index is already there, as
    // LookupColumnsAreIndexed expects.
    const QString step = SchemaScript(QStringLiteral("postgresql-unique-stock-rows.sql"));
    ASSERT_FALSE(step.isEmpty());
    // Exec goes to the server, past the client's connection.
    Exec(step);
    Exec(step);
  }
  // Only %1, %2 and %3 change, and those are the columns of the unique index (num, name, place).
  // Everything else is a fixed filler.
  const QString insert = QStringLiteral(
      "insert into tab_total (num,name,brand,unit,specs,quantity,time,place) values "
      "('%1','%2','b','m','个',1,'t','%3')");
  ASSERT_TRUE(rs.OpenStatement(insert.arg("P1", "螺丝", "北京"))) << rs.LastError().toStdString();
  // The same three values a second time break the unique index, and the client reports false
  // instead of adding a second stock row.
  EXPECT_FALSE(rs.OpenStatement(insert.arg("P1", "螺丝", "北京")));
  // The same product elsewhere, or another product under the number, is a row of its own.
  EXPECT_TRUE(rs.OpenStatement(insert.arg("P1", "螺丝", "宁波"))) << rs.LastError().toStdString();
  // Same number and storeroom but another name: the key differs in name alone, so the row is
  // accepted.
  EXPECT_TRUE(rs.OpenStatement(insert.arg("P1", "螺丝刀", "北京"))) << rs.LastError().toStdString();
  // Three rows, so the refused duplicate left nothing behind.
  EXPECT_EQ(Column("select count(*) from tab_total"), QStringList{"3"});
}

// The database made by the scripts (SQLite: from the declaration itself;
// PostgreSQL: postgresql.sql, loaded by the test server) holds the declared
// columns in their order, NOT NULL where declared, and the declared indexes.
TEST_P(SchemaTest, HoldsTheDeclaredColumnsAndIndexes) {
  // The engine flag is compared by bit against the masks of steps, columns and indexes below.
  const schema::Engine engine = OnPostgres() ? schema::kPostgres : schema::kSqlite;
  QStringList expectedColumns, expectedIndexes;
  // The expected lists are built from the declaration alone, so the test checks the scripts
  // against it and not the other way round.
  for (const schema::Table& t : schema::JxcSchema().tables) {
    if (!InFullSchema(t.since, engine)) continue;
    const QString table = QString::fromUtf8(t.name);
    for (const schema::Column& c : t.columns) {
      // A column with no step of its own belongs to its table's step. Columns kept off this engine
      // by its mask are not expected.
      if (!(c.engines & engine) || !InFullSchema(c.since ? c.since : t.since, engine)) continue;
      // PostgreSQL keeps the key's columns NOT NULL; SQLite's INTEGER PRIMARY KEY is the row id.
      bool key = (c.flags & schema::kPrimaryKey) != 0;
      // A key column may be marked by its own flag or named in the table's primaryKey list; either
      // makes it a key here.
      for (const char* k : t.primaryKey) key = key || Is(k, c.name);
      const bool notNull = (c.flags & schema::kNotNull) || (OnPostgres() && key);
      // The same "table.column[ not null]" form the catalogue queries below build, so the lists
      // compare directly.
      expectedColumns << table + QLatin1Char('.') + QString::fromUtf8(c.name) + (notNull ? " not null" : "");
    }
    for (const schema::Index& i : t.indexes) {
      if (!(i.engines & engine) || !InFullSchema(i.since ? i.since : t.since, engine)) continue;
      QStringList columns;
      for (const char* c : i.columns) columns << QString::fromUtf8(c);
      // For example "ux_tab_total_num_name_place unique tab_total (num,name,place)": columns
      // joined by a bare comma, as string_agg and group_concat give them.
      expectedIndexes << QString::fromUtf8(i.name) + (i.unique ? " unique " : " ") + table + " (" +
                             columns.join(QLatin1Char(',')) + ")";
    }
  }
  // Sorted by the whole text, that is by index name first, to match the "order by 1" of both
  // catalogue queries.
  expectedIndexes.sort();
  // Both queries list every ordinary table's columns in stored order; SQLite's own sqlite_ tables
  // are left out.
  const QStringList columns =
      OnPostgres() ? Column(
                         "select c.relname||'.'||a.attname||case when a.attnotnull then ' not null' else '' end "
                         "from pg_attribute a join pg_class c on c.oid = a.attrelid "
                         "join pg_namespace n on n.oid = c.relnamespace where n.nspname = 'public' and c.relkind = 'r' "
                         "and a.attnum > 0 and not a.attisdropped order by c.relname, a.attnum")
                   : Column(
                         "select m.name||'.'||p.name||case when p.\"notnull\" then ' not null' else '' end "
                         "from sqlite_master m join pragma_table_info(m.name) p where m.type = 'table' "
                         "and m.name not like 'sqlite%' order by m.name, p.cid");
  // The declaration lists tables in its own order, while the catalogue gives them by name.
  QStringList sortedExpected = expectedColumns, sortedColumns = columns;
  // Tables in any order, the columns of each in the declared one.
  const auto byTable = [](const QString& a, const QString& b) { return a.section('.', 0, 0) < b.section('.', 0, 0); };
  // stable_sort by table name only: tables may come in any order, but each table's columns keep
  // their order. So tab_total's columns must appear in their declared sequence on both sides.
  std::stable_sort(sortedExpected.begin(), sortedExpected.end(), byTable);
  std::stable_sort(sortedColumns.begin(), sortedColumns.end(), byTable);
  EXPECT_EQ(sortedColumns, sortedExpected);
  // Primary key indexes are left out on PostgreSQL (not indisprimary), and on SQLite by origin
  // 'c', because the declaration lists them as keys, not indexes. unnest with ordinality keeps the
  // key's column order.
  const QStringList indexes =
      OnPostgres()
          ? Column(
                "select i.relname||case when x.indisunique then ' unique ' else ' ' end||t.relname||' ('||"
                "(select string_agg(a.attname, ',' order by k.n) from unnest(x.indkey) with ordinality k(num, n) "
                "join pg_attribute a on a.attrelid = x.indrelid and a.attnum = k.num)||')' "
                "from pg_index x join pg_class i on i.oid = x.indexrelid join pg_class t on t.oid = x.indrelid "
                "join pg_namespace n on n.oid = t.relnamespace "
                "where n.nspname = 'public' and not x.indisprimary order by 1")
          : Column(
                "select l.name||case when l.\"unique\" then ' unique ' else ' ' end||m.name||' ('||"
                "(select group_concat(name, ',') from (select name from pragma_index_info(l.name) order by seqno))"
                "||')' from sqlite_master m join pragma_index_list(m.name) l "
                "where m.type = 'table' and l.origin = 'c' order by 1");
  // Any index the scripts add without declaring it, or one they miss, makes the lists differ.
  EXPECT_EQ(indexes, expectedIndexes);
}

JXC_ON_BOTH_ENGINES(SchemaTest);

// ---------------------------------------------------------------------------
// The SQL Server scripts, read as text (no server runs here; the T-SQL check
// of tests/tsql parses them).

QStringList SqlServerScripts() {
  // Sorted by name, so the base script and its upgrade scripts come in a fixed order.
  return QDir(QStringLiteral(JXC_SCHEMA_DIR)).entryList({QStringLiteral("sqlserver*.sql")}, QDir::Files, QDir::Name);
}

QString WithoutComments(const QString& script) {
  // Static, so the pattern is compiled once. It removes everything from "--" to the end of the
  // line.
  static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
  return QString(script).remove(comment);
}

// sqlcmd starts with QUOTED_IDENTIFIER off and filtered indexes and indexes
// on computed columns refuse to be created (or written) without these.
TEST(SqlServerScriptTest, EveryScriptSetsTheIndexOptionsInItsFirstBatch) {
  const QStringList scripts = SqlServerScripts();
  ASSERT_GE(scripts.size(), 3) << "sqlserver.sql and its upgrade scripts";
  // MultilineOption lets ^ and $ match at each line, so GO must stand alone on its line to end a
  // batch.
  static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*$"), QRegularExpression::MultilineOption);
  const QStringList expected = {"SET ANSI_NULLS ON",
                                "SET ANSI_PADDING ON",
                                "SET ANSI_WARNINGS ON",
                                "SET ARITHABORT ON",
                                "SET CONCAT_NULL_YIELDS_NULL ON",
                                "SET NUMERIC_ROUNDABORT OFF",
                                "SET QUOTED_IDENTIFIER ON"};
  for (const QString& name : scripts) {
    SCOPED_TRACE(name.toStdString());
    const QString text = WithoutComments(SchemaScript(name));
    // Only the text before the first GO is the first batch.
    const qsizetype end = text.indexOf(go);
    // indexOf gives -1 when no GO is found, and 0 would mean an empty first batch; both fail here.
    ASSERT_GT(end, 0) << "no GO after the first batch";
    QStringList first;
    // Each statement is split at ';', its whitespace and line breaks collapsed and its case
    // raised, so "set quoted_identifier  on" counts the same as the expected form.
    for (const QString& statement : text.left(end).split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!statement.trimmed().isEmpty()) first << statement.simplified().toUpper();
    // Sorted, so the order of the SETs within the batch does not matter. Any extra statement in
    // the batch, though, makes the lists differ.
    first.sort();
    // Compared as joined text so that a failure prints both lists whole. The expected list is
    // already in sorted order.
    EXPECT_EQ(first.join(QStringLiteral("; ")).toStdString(), expected.join(QStringLiteral("; ")).toStdString());
  }
}

// Every index key within 900 bytes (an nvarchar(n) column takes 2n bytes),
// the limit of every SQL Server release the scripts are meant for.
TEST(SqlServerScriptTest, NoIndexKeyIsWiderThan900Bytes) {
  // Column widths of every table the scripts create or extend.
  QHash<QString, int> width;  // "table.column"
  // Key bytes of one column. nvarchar(50) gives 2 × 50 = 100. A type missing from this list gives
  // -1, and a missing or non-numeric length gives 0; the width check below rejects both.
  const auto bytes = [](const QString& type, const QString& length) {
    const QString t = type.toLower();
    if (t == QLatin1String("int")) return 4;
    if (t == QLatin1String("bigint")) return 8;
    if (t == QLatin1String("nvarchar") || t == QLatin1String("nchar")) return 2 * length.toInt();
    if (t == QLatin1String("varchar") || t == QLatin1String("char") || t == QLatin1String("binary") ||
        t == QLatin1String("varbinary"))
      return length.toInt();
    return -1;
  };
  // A plain column "name type[(n)]", or a computed one "name AS (CAST(… AS type(n)))".
  static const QRegularExpression column(
      QStringLiteral("^\\s*(\\w+)\\s+(?:AS\\s+\\(.*\\bAS\\s+(\\w+)\\((\\d+)\\)\\)\\)|(\\w+)(?:\\((\\d+)\\))?)"),
      QRegularExpression::CaseInsensitiveOption);
  // The lazy body ends at the first line that holds only ")" followed by ";", so the table's own
  // closing line has to stand alone for its columns to be read.
  static const QRegularExpression table(
      QStringLiteral("CREATE\\s+TABLE\\s+dbo\\.(\\w+)\\s*\\((.*?)\\n\\s*\\);"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // Captures the table and the text after ADD up to the next ';'.
  static const QRegularExpression added(QStringLiteral("ALTER\\s+TABLE\\s+dbo\\.(\\w+)\\s+ADD\\s+([^;]*);"),
                                        QRegularExpression::CaseInsensitiveOption);
  // UNIQUE and CLUSTERED or NONCLUSTERED are optional. The column list runs to the first ')', so a
  // filtered index's WHERE clause is not read as columns.
  static const QRegularExpression index(
      QStringLiteral(
          "CREATE\\s+(?:UNIQUE\\s+)?(?:(?:NON)?CLUSTERED\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+dbo\\.(\\w+)\\s*\\(([^)]*)\\)"),
      QRegularExpression::CaseInsensitiveOption);
  QString all;
  // All scripts form one text, so an index in an upgrade script can use a column that another
  // script's ALTER TABLE adds.
  for (const QString& name : SqlServerScripts()) all += WithoutComments(SchemaScript(name)) + QLatin1Char('\n');
  const auto learn = [&](const QString& tableName, const QString& definition) {
    const QRegularExpressionMatch c = column.match(definition);
    if (!c.hasMatch()) return;
    // Groups 2 and 3 are the type and length inside a computed column's CAST; groups 4 and 5 are a
    // plain column's type and length. The computed form is tried first.
    const int b = c.captured(2).isEmpty() ? bytes(c.captured(4), c.captured(5)) : bytes(c.captured(2), c.captured(3));
    // Keys are lower-cased on both sides, so case differences in the scripts do not matter. A
    // later definition of the same column replaces the earlier width.
    width.insert(tableName + QLatin1Char('.') + c.captured(1).toLower(), b);
  };
  for (auto t = table.globalMatch(all); t.hasNext();) {
    const QRegularExpressionMatch m = t.next();
    // The column pattern is anchored at the start of its text, so each line of the body is matched
    // separately, one column per line.
    for (const QString& line : m.captured(2).split(QLatin1Char('\n'))) learn(m.captured(1).toLower(), line);
  }
  for (auto a = added.globalMatch(all); a.hasNext();) {
    const QRegularExpressionMatch m = a.next();
    learn(m.captured(1).toLower(), m.captured(2));
  }
  int indexes = 0;
  for (auto i = index.globalMatch(all); i.hasNext();) {
    const QRegularExpressionMatch m = i.next();
    ++indexes;
    // The key width is the sum of its columns' widths: nvarchar(100), nvarchar(50) and int give
    // 200 + 100 + 4 = 304.
    int key = 0;
    for (const QString& c : m.captured(3).split(QLatin1Char(','))) {
      const QString at = m.captured(2).toLower() + QLatin1Char('.') + c.trimmed().toLower();
      // A column of unknown width ends the test, so an index cannot pass just because a width was
      // never learned.
      ASSERT_TRUE(width.contains(at) && width.value(at) > 0)
          << m.captured(1).toStdString() << ": width of " << at.toStdString();
      key += width.value(at);
    }
    EXPECT_LE(key, 900) << m.captured(0).toStdString();
  }
  // At least eight indexes must be found, so patterns that match nothing cannot pass the check
  // without looking at any index.
  EXPECT_GE(indexes, 8);
}

// The server scripts leave the unique stock-row index to the opt-in step.
TEST(SqlServerScriptTest, ServerSchemasCreateNoUniqueStockRowIndex) {
  // [^;]* keeps the match inside one statement, and \b keeps a table such as tab_total_x from
  // counting.
  static const QRegularExpression unique(QStringLiteral("CREATE\\s+UNIQUE\\s+[^;]*\\bON\\s+(dbo\\.)?tab_total\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  // The PostgreSQL base script is held to the same rule as the SQL Server one.
  for (const char* name : {"sqlserver.sql", "postgresql.sql"}) {
    const QString text = WithoutComments(SchemaScript(QString::fromUtf8(name)));
    ASSERT_FALSE(text.isEmpty()) << name;
    EXPECT_FALSE(text.contains(unique)) << name;
  }
  // The opt-in scripts must hold the index the base scripts leave out.
  for (const char* name : {"sqlserver-unique-stock-rows.sql", "postgresql-unique-stock-rows.sql"})
    EXPECT_TRUE(WithoutComments(SchemaScript(QString::fromUtf8(name))).contains(unique)) << name;
}

// A server database made before the documents: the upgrade script adds the
// tables (a second run changes nothing), and the next connection books with
// documents.
TEST(ServerUpgradeTest, TheDocumentScriptAddsTheTablesOnce) {
  TestWorkspace ws;
  if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL server for this run";
  // Both document tables are removed, so the server database looks like one made before the
  // documents.
  ws.ServerExec(QStringLiteral("DROP TABLE danju_mx"));
  ws.ServerExec(QStringLiteral("DROP TABLE danju"));
  // The script is split at every ';' and run statement by statement through ServerExec. This
  // relies on no statement holding a ';' of its own.
  const QString script = WithoutComments(SchemaScript(QStringLiteral("postgresql-upgrade-documents.sql")));
  ASSERT_FALSE(script.isEmpty());
  // The second run must leave the database as the first run left it, as the index count below
  // checks.
  for (int run = 0; run < 2; ++run)
    for (const QString& statement : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!statement.trimmed().isEmpty()) ws.ServerExec(statement);
  // A second run that added indexes again, under other names, would raise this count above four.
  EXPECT_EQ(ws.ServerColumn(QStringLiteral("select count(*) from pg_indexes where tablename like 'danju%'")),
            QStringList{"4"});
  // The row is written on the server directly, so that the read below tests the client's
  // connection to the upgraded tables.
  ws.ServerExec(
      QStringLiteral("insert into danju (doc_no, kind, serial, time, place, project, account, ref_no, "
                     "reason, reversed_by) values ('CK20240305-0001', 'CK', 1, '2024-03-05 14:07:09', "
                     "'北京', '', 'op', '', '', NULL)"));
  DbConnection conn(ws.Config());
  ASSERT_TRUE(conn.ConnectDefault()) << conn.LastError().toStdString();
  RecordSet rs;
  rs.AttachConnection(conn);
  ASSERT_TRUE(rs.OpenStatement(QStringLiteral("select doc_no from danju where doc_no = 'CK20240305-0001'")))
      << rs.LastError().toStdString();
  EXPECT_EQ(rs.RecordCount(), 1);
  // The number is unique.
  EXPECT_FALSE(
      rs.OpenStatement(QStringLiteral("insert into danju (doc_no, kind, serial) values ('CK20240305-0001', 'CK', 1)")));
}

// A server database made before the stocktakes: the upgrade script adds the
// tables (a second run changes nothing), and the next connection counts; the
// key keeps one open count per storeroom.
TEST(ServerUpgradeTest, TheStocktakeScriptAddsTheTablesOnce) {
  TestWorkspace ws;
  if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL server for this run";
  ws.ServerExec(QStringLiteral("DROP TABLE pandian_mx"));
  ws.ServerExec(QStringLiteral("DROP TABLE pandian"));
  const QString script = WithoutComments(SchemaScript(QStringLiteral("postgresql-upgrade-stocktake.sql")));
  ASSERT_FALSE(script.isEmpty());
  for (int run = 0; run < 2; ++run)
    for (const QString& statement : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!statement.trimmed().isEmpty()) ws.ServerExec(statement);
  // One stock row in 北京, so the count started below has one line.
  ws.ServerExec(QStringLiteral("insert into tab_total (num, name, quantity, place) values ('P1', '螺丝', 3, '北京')"));
  DbConnection conn(ws.Config());
  ASSERT_TRUE(conn.ConnectDefault()) << conn.LastError().toStdString();
  // A fixed stamp, so the test does not depend on the time of the run.
  const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  const StocktakeOutcome started = StartStocktake(conn, QStringLiteral("北京"), QString(), stamp, "op");
  ASSERT_TRUE(started.Done()) << started.message.toStdString();
  // One count line for the one stock row that 北京 holds.
  EXPECT_EQ(started.count.lines.size(), 1u);
  RecordSet rs;
  rs.AttachConnection(conn);
  // The count started above is still open in 北京, so a second open count in the same open_slot
  // breaks the key.
  EXPECT_FALSE(rs.OpenStatement(
      QStringLiteral("insert into pandian (place, state, open_slot) values ('北京', 'open', '北京')")));
}

// The objects a step brought, dropped again: what a database made before the
// step lacks.
void DropStep(const schema::Step& step, schema::Engine engine, const std::function<void(const QString&)>& exec) {
  for (const schema::Table& t : schema::JxcSchema().tables) {
    // A table that came with the step is dropped whole, its indexes with it, so the loop moves on
    // to the next table.
    if (Is(t.since, step.name)) {
      exec(QStringLiteral("DROP TABLE ") + QString::fromUtf8(t.name));
      continue;
    }
    // Otherwise only the step's indexes that exist on this engine are dropped, since DROP INDEX on
    // an index the engine never had would fail. Only tables and indexes are dropped.
    for (const schema::Index& i : t.indexes)
      if (Is(i.since, step.name) && (i.engines & engine))
        exec(QStringLiteral("DROP INDEX ") + QString::fromUtf8(i.name));
  }
}

// A server database made before a step: the step's script (run twice, the
// second run changing nothing) makes it what postgresql.sql makes.
TEST(ServerUpgradeTest, EachStepScriptBringsAnOlderDatabaseUpToDate) {
  for (const schema::Step& step : schema::JxcSchema().steps) {
    // base has no upgrade script, and opt-in steps are not part of the shape postgresql.sql makes,
    // so both are skipped.
    if (Is(step.name, "base") || !InFullSchema(step.name, schema::kPostgres)) continue;
    SCOPED_TRACE(step.name);
    TestWorkspace ws;
    // GTEST_SKIP returns from the test function, so without a server the whole loop ends at the
    // first step.
    if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL server for this run";
    // The shape of a fresh database, taken before anything is dropped, is what the script must
    // bring back.
    const QStringList fresh = PostgresShape(ws);
    DropStep(step, schema::kPostgres, [&](const QString& sql) { ws.ServerExec(sql); });
    // Dropping must change the shape; a step that removed nothing would let the check below pass
    // without testing the script.
    ASSERT_NE(PostgresShape(ws), fresh);
    // Each step's script is found by the name postgresql-<step>.sql.
    const QString script =
        WithoutComments(SchemaScript(QStringLiteral("postgresql-%1.sql").arg(QString::fromUtf8(step.name))));
    ASSERT_FALSE(script.isEmpty());
    for (int run = 0; run < 2; ++run)
      for (const QString& statement : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty()) ws.ServerExec(statement);
    // Columns, types, defaults, collations and index definitions must all match the fresh
    // database.
    EXPECT_EQ(PostgresShape(ws), fresh);
  }
}

// The embedded engine really uses those indexes for the client's statements.
TEST(SqliteSchemaTest, CatalogueQueriesUseTheIndexes) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  struct Case {
    const char* sql;
    const char* index;
  };
  const Case cases[] = {
      {"select * from tab_total where  place = '北京'", "ix_tab_total_place_name"},
      {"select * from tab_total where name like '%网%' and place ='北京'", "ix_tab_total_place_name"},
      {"select * from chu_ku where time>= '2024-03-01' and time<='2024-03-06' and place ='北京'",
       "ix_chu_ku_place_time"},
      {"select * from ru_ku where time>= '2024-03-01' and time<='2024-03-06' and place ='北京'", "ix_ru_ku_place_time"},
      {"select ming_cheng from xiangmu_mc where di_dian='北京'", "ix_xiangmu_mc_di_dian"},
      {"select * from user_tab where username='admin'", "ux_user_tab_username"},
  };
  // The plan's detail is its last column.
  const QString name = QStringLiteral("plan-") + QUuid::createUuid().toString();
  {
    // A connection of its own under a unique name, so it cannot clash with any other Qt connection
    // open in the process.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(ws.SqliteFile());
    ASSERT_TRUE(db.open());
    for (const Case& c : cases) {
      QSqlQuery q(db);
      // "explain query plan" returns the plan as rows, each with its detail text in the last
      // column.
      ASSERT_TRUE(q.exec(QStringLiteral("explain query plan ") + QString::fromUtf8(c.sql)));
      QString detail;
      while (q.next()) detail += q.value(q.record().count() - 1).toString() + QLatin1Char(' ');
      // The name must appear in the plan: with a LIKE '%网%' on name, the search on tab_total still
      // has to go through the place index.
      EXPECT_TRUE(detail.contains(QLatin1String(c.index))) << c.sql << " -> " << detail.toStdString();
    }
    db.close();
  }
  // removeDatabase runs after the block, once db and its queries are gone; Qt warns if a
  // connection is removed while still in use.
  QSqlDatabase::removeDatabase(name);
}

// ---------------------------------------------------------------------------
// The embedded demo database.

// Every table's rows as sorted text, for comparing two databases.
QStringList Dump(TestWorkspace& ws) {
  QStringList out;
  // Each row is joined with '|' and ordered by the whole text, so two databases holding the same
  // rows give the same list, whatever their insert order.
  const char* queries[] = {
      "select version from banben",
      "select id||'|'||username||'|'||password||'|'||address||'|'||state from user_tab order by id",
      "select ming_cheng||'|'||di_dian from xiangmu_mc order by 1",
      "select num||'|'||name||'|'||brand||'|'||unit||'|'||specs||'|'||quantity||'|'||time||'|'||place "
      "from tab_total order by 1",
      "select num||'|'||quantity||'|'||time||'|'||place from ru_ku order by 1",
      "select num||'|'||quantity||'|'||time||'|'||place||'|'||log from chu_ku order by 1",
  };
  // The lists of all tables are appended in this fixed order, so a row moving from one table to
  // another also shows as a difference.
  for (const char* q : queries) out << ws.Column(QString::fromUtf8(q));
  return out;
}

class DemoDatabaseTest : public testing::Test {
 protected:
  // Each test gets its own freshly made demo file.
  void SetUp() override { ws.CreateDemoDatabase(); }
  QStringList Col(const QString& sql) { return ws.Column(sql); }
  // value(0) on an empty result gives an empty string, and toInt of that is 0, so a query with no
  // rows reads as 0.
  int Int(const QString& sql) { return Col(sql).value(0).toInt(); }
  TestWorkspace ws;
};

TEST_F(DemoDatabaseTest, HoldsTheDemoAccountsAndRelease) {
  EXPECT_EQ(Col("select version from banben"), QStringList{"2.9"});
  EXPECT_EQ(Col("select username from user_tab where id=1"), QStringList{"admin"});
  EXPECT_EQ(Col("select address from user_tab where id=1"), QStringList{"总库房"});
  // id 2 must exist; later tests log it in as the second account.
  EXPECT_EQ(Col("select count(*) from user_tab where id=2"), QStringList{"1"});
  // At least two ordinary operators (ids other than 1 and 2), in two storerooms.
  EXPECT_GE(Int("select count(*) from user_tab where id>2 and address='北京'"), 1);
  EXPECT_GE(Int("select count(*) from user_tab where id>2 and address='宁波'"), 1);
  // No demo account starts with a nonzero state.
  EXPECT_EQ(Int("select count(*) from user_tab where state<>0"), 0);
  EXPECT_EQ(Int("select count(*) from user_tab where password is null or password=''"), 0);
}

// One demo account is disabled, to show it; the README's accounts log in as listed.
TEST_F(DemoDatabaseTest, OneDemoAccountIsDisabled) {
  // Exactly one account has the disabled right set to 1; the list must be exactly {"sunli"}.
  EXPECT_EQ(Col("select u.username from user_tab u join user_rights r on r.user_id = u.id "
                "where r.name = 'disabled' and r.value = 1"),
            QStringList{"sunli"});
  const struct {
    const char* name;
    const char* password;
    Workspace::LoginResult result;
  } cases[] = {{"admin", "admin888", Workspace::LoginResult::SignedIn},
               {"liming", "123456", Workspace::LoginResult::SignedIn},
               {"zhaolei", "123456", Workspace::LoginResult::SignedIn},
               {"sunli", "123456", Workspace::LoginResult::Disabled}};
  for (const auto& c : cases) {
    // A new Workspace per case, so one login does not carry over into the next.
    Workspace w(ws.Config());
    ASSERT_TRUE(w.Connect());
    EXPECT_EQ(w.LogIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password)), c.result) << c.name;
  }
}

TEST_F(DemoDatabaseTest, StockLedgersAndProjectsAgree) {
  for (const char* place : {"北京", "宁波"}) {
    SCOPED_TRACE(place);
    // At least 24 stock rows in each storeroom, and at least 20 of them with stock on hand.
    EXPECT_GE(Int(QStringLiteral("select count(*) from tab_total where place='%1'").arg(QString::fromUtf8(place))), 24);
    EXPECT_GE(Int(QStringLiteral("select count(*) from tab_total where place='%1' and quantity>0")
                      .arg(QString::fromUtf8(place))),
              20);
    // At least two projects per storeroom, so issues there have more than one place to go.
    EXPECT_GE(Int(QStringLiteral("select count(*) from xiangmu_mc where di_dian='%1'").arg(QString::fromUtf8(place))),
              2);
  }
  // Stock = receipts - issues for every product and storeroom, never negative.
  EXPECT_EQ(Col("select t.num||t.place from tab_total t where t.quantity < 0 or t.quantity <> "
                "(select coalesce(sum(quantity),0) from ru_ku r where r.num=t.num and r.place=t.place) - "
                "(select coalesce(sum(quantity),0) from chu_ku c where c.num=t.num and c.place=t.place)"),
            QStringList());
  // The stock row's time is its last receipt.
  EXPECT_EQ(Col("select t.num from tab_total t where t.time <> "
                "(select max(time) from ru_ku r where r.num=t.num and r.place=t.place)"),
            QStringList());
  // Issues go to projects of their own storeroom.
  EXPECT_EQ(Col("select c.log from chu_ku c where not exists "
                "(select 1 from xiangmu_mc x where x.ming_cheng=c.log and x.di_dian=c.place)"),
            QStringList());
  EXPECT_GE(Int("select count(*) from chu_ku"), 30);
  EXPECT_GE(Int("select count(*) from ru_ku"), 72);
  // The model in `unit`, the unit of measure in `specs` (as the client shows them).
  EXPECT_EQ(Col("select unit||'/'||specs from tab_total where num='P1005' and place='北京'"),
            QStringList{"S5735-L24T4S/台"});
}

// A few documents, consistent with the ledgers and the stock (checked above):
// one stock-out partly returned, one reversed, every line tied to its ledger row.
TEST_F(DemoDatabaseTest, HoldsDocumentsTiedToTheLedgers) {
  // Six documents ordered by time: two RK, two CK, then TK and HC.
  EXPECT_EQ(Col("select kind from danju order by time"), (QStringList{"RK", "RK", "CK", "CK", "TK", "HC"}));
  EXPECT_EQ(Col("select count(*) from danju_mx"), QStringList{"11"});
  // Document numbers are "CK" plus the date two days before today in yyyyMMdd, then "-" and a
  // serial. The demo data is dated relative to the day it is made.
  const QString twoDaysAgo = QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyyMMdd"));
  // Only the second CK of that day is reversed.
  EXPECT_EQ(Col("select doc_no from danju where reversed_by is not null"), QStringList{"CK" + twoDaysAgo + "-0002"});
  // Only the first CK of that day has a returned line, and 3 of it came back.
  EXPECT_EQ(Col("select doc_no||':'||returned from danju_mx where returned <> 0"),
            QStringList{"CK" + twoDaysAgo + "-0001:3"});
  // A document line counts as tied when it matches an issue row with the same goods, quantity,
  // time, place and project, or a receipt row with the same number, name, quantity, time and
  // place. The count of lines matching neither must be 0.
  EXPECT_EQ(Col("select count(*) from danju_mx l join danju d on d.doc_no = l.doc_no where not exists "
                "(select 1 from chu_ku c where c.num = l.num and c.name = l.name and c.brand = l.brand and "
                "c.unit = l.unit and c.specs = l.specs and c.quantity = l.quantity and c.time = d.time and "
                "c.place = d.place and c.log = l.project) and not exists (select 1 from ru_ku r where "
                "r.num = l.num and r.name = l.name and r.quantity = l.quantity and r.time = d.time and "
                "r.place = d.place)"),
            QStringList{"0"});
}

TEST_F(DemoDatabaseTest, LedgerTimesLieInTheLastThreeMonths) {
  // The full "yyyy-MM-dd HH:mm:ss" form is required, since the text comparisons below put dates in
  // order only when every time has this fixed width.
  const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
  // 92 days back covers three calendar months.
  const QString earliest = QDate::currentDate().addDays(-92).toString(QStringLiteral("yyyy-MM-dd"));
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  QStringList times =
      Col("select time from ru_ku union all select time from chu_ku union all select time from tab_total");
  ASSERT_FALSE(times.isEmpty());
  QStringList months;
  for (const QString& t : times) {
    EXPECT_TRUE(form.match(t).hasMatch()) << t.toStdString();
    EXPECT_GE(t, earliest);
    // A time on today's date compares greater than today's bare date, so the demo data must hold
    // nothing from today or later.
    EXPECT_LT(t, today);
    // left(7) is "yyyy-MM", so each month is counted once.
    if (!months.contains(t.left(7))) months << t.left(7);
  }
  EXPECT_GE(months.size(), 3) << "spread over three months";
}

TEST_F(DemoDatabaseTest, IsTheSameEveryTime) {
  TestWorkspace other;
  // A second demo database made on its own. Equal dumps show that making one gives the same rows
  // each time.
  other.CreateDemoDatabase();
  EXPECT_EQ(Dump(ws), Dump(other));
}

TEST_F(DemoDatabaseTest, TheClientOpensItAndItsStatementsFindRows) {
  DbConnection conn(ws.Config());
  // The client opens the demo file through its usual settings, as on a first start.
  ASSERT_TRUE(conn.ConnectDefault()) << conn.LastError().toStdString();
  RecordSet rs;
  rs.AttachConnection(conn);
  ASSERT_TRUE(rs.OpenStatement(QStringLiteral("select * from user_tab where username='liming'")));
  ASSERT_EQ(rs.RecordCount(), 1);
  int id = 0;
  EXPECT_TRUE(rs.ReadInteger(QStringLiteral("id"), id));
  // liming is id 2, the account DemoDatabaseTest checks for.
  EXPECT_EQ(id, 2);
  // '%%' is the client's pattern for any name. It matches every row with a non-null name, so the
  // count must equal all rows of 宁波.
  ASSERT_TRUE(rs.OpenStatement(QStringLiteral("select * from tab_total where name like '%%' and place = '宁波'")));
  EXPECT_EQ(rs.RecordCount(), Int("select count(*) from tab_total where place='宁波'"));
}

// ---------------------------------------------------------------------------
// Creating the embedded file.

TEST(EmbeddedDatabaseTest, CreatedOnFirstConnectInAMissingFolder) {
  TestWorkspace ws;
  // Neither data nor data/sub exists yet; both folders must be made along the way.
  const QString file = ws.Path(QStringLiteral("data/sub/jxc.sqlite"));
  QString error;
  ASSERT_TRUE(EnsureEmbeddedDatabase(file, &error)) << error.toStdString();
  // A non-empty file, so a schema was written, not just an empty file created.
  EXPECT_TRUE(QFileInfo(file).size() > 0);
  // Nothing but the database is left behind.
  EXPECT_EQ(QDir(ws.Path(QStringLiteral("data/sub"))).entryList(QDir::Files), QStringList{"jxc.sqlite"});
}

// Only the default file in the default place is a first start; a file the
// settings name must be there, or the client reports it and makes nothing.
TEST(EmbeddedDatabaseTest, OnlyTheDefaultFileIsCreatedWhenMissing) {
  // Only the default name, with or without "./", creates a database. A file named in the settings
  // that is missing, or one lying there empty, is reported and left alone.
  struct Case {
    const char* setting;  // sqlite_file in config.ini
    const char* file;     // where it points, inside the workspace
    bool empty;           // an empty file lies there already
    bool created;
  } cases[] = {
      {"jxc.sqlite", "jxc.sqlite", false, true},    {"./jxc.sqlite", "jxc.sqlite", false, true},
      {"shop.sqlite", "shop.sqlite", false, false}, {"share/books/jxc.sqlite", "share/books/jxc.sqlite", false, false},
      {"shop.sqlite", "shop.sqlite", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    TestWorkspace ws;
    // Absolute, because the client's error names the file by that path and the check below
    // compares against it.
    const QString file = QFileInfo(ws.Path(QString::fromUtf8(c.file))).absoluteFilePath();
    ASSERT_TRUE(WriteIni(ws.ConfigFile(), "database", "sqlite_file", QString::fromUtf8(c.setting)));
    if (c.empty) {
      QFile f(file);
      // Opening write-only creates an empty file. It is closed when f goes out of scope, before
      // the client connects.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    DbConnection conn(ws.Config());
    EXPECT_EQ(conn.ConnectDefault(), c.created) << conn.LastError().toStdString();
    // The client's connection is closed before the workspace reads the file itself.
    conn.Close();
    if (c.created) {
      // A created file is the demo database, release 2.9.
      EXPECT_EQ(ws.Column(QStringLiteral("select version from banben")), QStringList{"2.9"});
      continue;
    }
    EXPECT_TRUE(conn.LastError().startsWith(QStringLiteral("数据库文件 ") + file)) << conn.LastError().toStdString();
    // -1 stands for no file. The empty file must still be empty (size 0), and a missing one must
    // stay missing.
    EXPECT_EQ(QFileInfo(file).exists() ? QFileInfo(file).size() : -1, c.empty ? 0 : -1) << "nothing made there";
    // For share/books/jxc.sqlite, not even the folders are made.
    EXPECT_FALSE(QFileInfo::exists(ws.Path(QStringLiteral("share"))));
    EXPECT_FALSE(QFileInfo::exists(ws.SqliteFile())) << "nor a demo database in the default place";
  }
}

// The file holds the operators' passwords: the database, its -wal and -shm
// files and the folders made for it are the owner's alone, whatever the umask.
TEST(EmbeddedDatabaseTest, FirstStartMakesTheFilesAndFoldersTheOwnersOnly) {
  // Sets the umask to 022 and restores the old one when the test ends. Under 022 a plain create
  // would give 0644 and 0755, so 0600 and 0700 can only come from the client setting them.
  struct Umask {
    mode_t old = ::umask(022);
    ~Umask() { ::umask(old); }
  } umask022;
  TestWorkspace ws;
  AppConfig config = ws.Config();
  // Two folder levels that do not exist yet, so both folders the client makes can be checked.
  config.sqliteFile = ws.Path(QStringLiteral("data/jxc/jxc.sqlite"));  // an installed client's data folder
  DbConnection conn(config);
  ASSERT_TRUE(conn.ConnectDefault()) << conn.LastError().toStdString();
  RecordSet rs;
  rs.AttachConnection(conn);
  // A write, so that the -wal and -shm files the check below looks for exist while the connection
  // is open.
  ASSERT_TRUE(rs.OpenStatement(QStringLiteral("update banben set version = version")));
  const auto mode = [](const QString& path) {
    struct stat st {};
    // The low 12 bits hold the permissions and the set-id and sticky bits. -1 for a file stat
    // cannot find, so a missing file fails the comparison too.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  for (const char* suffix : {"", "-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    EXPECT_EQ(mode(config.sqliteFile + QString::fromLatin1(suffix)), 0600);
  }
  EXPECT_EQ(mode(ws.Path(QStringLiteral("data/jxc"))), 0700);
  // The outer folder made for the file is checked as well, not just the one that holds it.
  EXPECT_EQ(mode(ws.Path(QStringLiteral("data"))), 0700);
  rs.Close();
  conn.Close();
}

TEST(EmbeddedDatabaseTest, AnExistingDatabaseIsLeftAlone) {
  TestWorkspace ws;
  ws.CreateDemoDatabase();
  // Leaves only the admin, so a database rebuilt from the demo would show more than one account.
  ws.Exec(QStringLiteral("delete from user_tab where id<>1"));
  ASSERT_TRUE(EnsureEmbeddedDatabase(ws.SqliteFile()));
  // Still one account, so the existing file was kept and not replaced by the demo.
  EXPECT_EQ(ws.Column(QStringLiteral("select count(*) from user_tab")), QStringList{"1"});
}

// Files made before the stock rows had their unique index.
TEST(EmbeddedDatabaseTest, AnOlderFileGetsTheStockRowIndexWhenOpened) {
  TestWorkspace ws;
  ws.CreateDemoDatabase();
  // Removes the index, so the file looks like one made before the stock rows had it.
  ws.Exec(QStringLiteral("drop index ux_tab_total_num_name_place"));
  const QStringList before = Dump(ws);
  QString error;
  ASSERT_TRUE(EnsureEmbeddedDatabase(ws.SqliteFile(), &error)) << error.toStdString();
  EXPECT_EQ(ws.Column(QStringLiteral("select \"unique\" from pragma_index_list('tab_total') "
                                     "where name = 'ux_tab_total_num_name_place'")),
            QStringList{"1"});
  // The key must be in the order num, name, place, as a new file has it.
  EXPECT_EQ(
      ws.Column(QStringLiteral("select name from pragma_index_info('ux_tab_total_num_name_place') order by seqno")),
      (QStringList{"num", "name", "place"}));
  // The upgrade only adds the index: every row is as before.
  EXPECT_EQ(Dump(ws), before);
}

// Files made before the documents: the tables as a new file has them, nothing else touched.
TEST(EmbeddedDatabaseTest, AnOlderFileGetsTheDocumentTablesWhenOpened) {
  TestWorkspace ws;
  ws.CreateDemoDatabase();
  // The column definitions and index names of the two document tables, used to compare a new file
  // with an upgraded one.
  const auto shape = [&ws] {
    QStringList out;
    for (const char* table : {"danju", "danju_mx"})
      out << ws.Column(QStringLiteral("select name||' '||type||' '||\"notnull\"||' '||coalesce(dflt_value, '') "
                                      "from pragma_table_info('%1') order by cid")
                           .arg(QString::fromUtf8(table)));
    out << ws.Column(
        QStringLiteral("select name from sqlite_master where type = 'index' and tbl_name like "
                       "'danju%' order by name"));
    return out;
  };
  // Taken before the drop, so it is the shape a new file has.
  const QStringList fresh = shape();
  ws.Exec(QStringLiteral("drop table danju_mx"));
  ws.Exec(QStringLiteral("drop table danju"));
  // The dump covers only the older tables, so it shows that adding the document tables changed
  // none of their rows.
  const QStringList before = Dump(ws);
  QString error;
  ASSERT_TRUE(EnsureEmbeddedDatabase(ws.SqliteFile(), &error)) << error.toStdString();
  EXPECT_EQ(shape(), fresh);
  EXPECT_EQ(Dump(ws), before);
}

// Opening a file of this release writes nothing; one made before any of the
// later steps gets what the step brought, as a new file has it, and keeps
// its rows.
TEST(EmbeddedDatabaseTest, AnOlderFileGetsEachLaterStepWhenOpened) {
  const schema::Schema& declared = schema::JxcSchema();
  {
    TestWorkspace ws;
    ws.CreateDemoDatabase();
    schema::SqliteContents contents;
    // contents lists every object the file holds, plus the table.column pairs of the tables
    // SqliteTablesToInspect asks about. This is what SqliteUpgradeStatements needs to decide what
    // is missing.
    for (const QString& name : ws.Column(QStringLiteral("select name from sqlite_master"))) contents.objects << name;
    for (const QString& table : schema::SqliteTablesToInspect(declared))
      for (const QString& column : ws.Column(QStringLiteral("select name from pragma_table_info('%1')").arg(table)))
        contents.columns << table + QLatin1Char('.') + column;
    // A file of this release needs no upgrade statements at all.
    EXPECT_EQ(schema::SqliteUpgradeStatements(declared, contents), QStringList());
  }
  // Unlike the server test, opt-in steps are included: the embedded file gets every step.
  for (const schema::Step& step : declared.steps) {
    if (Is(step.name, "base")) continue;
    SCOPED_TRACE(step.name);
    // A fresh demo file per step, so one step's drops do not affect another step's check.
    TestWorkspace ws;
    ws.CreateDemoDatabase();
    const QStringList fresh = SqliteShape(ws);
    DropStep(step, schema::kSqlite, [&](const QString& sql) { ws.Exec(sql); });
    // Dropping must change the shape; otherwise the check below would pass without any upgrade.
    ASSERT_NE(SqliteShape(ws), fresh);
    const QStringList rows = Dump(ws);
    QString error;
    ASSERT_TRUE(EnsureEmbeddedDatabase(ws.SqliteFile(), &error)) << error.toStdString();
    EXPECT_EQ(SqliteShape(ws), fresh);
    // Rows are compared too, so an upgrade that rebuilt a table while losing rows would fail.
    EXPECT_EQ(Dump(ws), rows);
  }
}

TEST(EmbeddedDatabaseTest, AnOlderFileHoldingDuplicateStockRowsOpensWithoutTheIndex) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  ws.Exec(QStringLiteral("drop index ux_tab_total_num_name_place"));
  // Two rows for the same product and storeroom, which the unique index would refuse.
  for (int i = 0; i < 2; ++i)
    ws.Exec(QStringLiteral("insert into tab_total (num,name,quantity,place) values ('P1','螺丝',5,'北京')"));
  DbConnection conn(ws.Config());
  // The file still opens; the index that cannot be built does not stop the connection.
  ASSERT_TRUE(conn.ConnectDefault()) << conn.LastError().toStdString();
  RecordSet rs;
  rs.AttachConnection(conn);
  ASSERT_TRUE(rs.OpenStatement(QStringLiteral("select * from tab_total where name like '%%' and place = '北京'")));
  // Both duplicate rows are still there and can be read through the client.
  EXPECT_EQ(rs.RecordCount(), 2);
  rs.Close();
  conn.Close();
  // The unique index could not be created over the duplicates, and none was left behind.
  EXPECT_EQ(ws.Column(QStringLiteral("select count(*) from sqlite_master where name = 'ux_tab_total_num_name_place'")),
            QStringList{"0"});
}

TEST(EmbeddedDatabaseTest, AnEmptyFileIsReplacedByTheDemoDatabase) {
  TestWorkspace ws;
  QFile f(ws.SqliteFile());
  // Opening write-only makes an empty file at the default path.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QString error;
  ASSERT_TRUE(EnsureEmbeddedDatabase(ws.SqliteFile(), &error)) << error.toStdString();
  // The empty file now holds the demo database, release 2.9.
  EXPECT_EQ(ws.Column(QStringLiteral("select version from banben")), QStringList{"2.9"});
}

TEST(EmbeddedDatabaseTest, FailureIsReportedAndLeavesNothing) {
  TestWorkspace ws;
  // A regular file where the folder should be.
  QFile blocker(ws.Path(QStringLiteral("blocker")));
  // A regular file named blocker, so the folder blocker cannot be created.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString error;
  EXPECT_FALSE(EnsureEmbeddedDatabase(ws.Path(QStringLiteral("blocker/jxc.sqlite")), &error));
  // A failure comes with a message, not just false.
  EXPECT_FALSE(error.isEmpty());

  // The client reports the failure instead of opening some other file.
  DbConnection conn([&] {
    AppConfig c = ws.Config();
    c.sqliteFile = ws.Path(QStringLiteral("blocker/jxc.sqlite"));
    return c;
  }());
  // The client does not fall back to another file; it fails to connect.
  EXPECT_FALSE(conn.ConnectDefault());
  EXPECT_FALSE(conn.IsOpen());
}

TEST(EmbeddedDatabaseTest, SchemaCreationRefusesAnExistingSchema) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  const QString tables = QStringLiteral("select name from sqlite_master where type='table' order by name");
  const QStringList schema = ws.Column(tables);
  // At least seven tables, so there is a real schema for a second creation to run into.
  ASSERT_GE(schema.size(), 7);
  // A unique connection name, so this Qt connection cannot clash with any other in the process.
  const QString name = QStringLiteral("twice-") + QUuid::createUuid().toString();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(ws.SqliteFile());
    ASSERT_TRUE(db.open());
    QString error;
    // A second creation on a file that already has a schema is refused, with a message.
    EXPECT_FALSE(CreateSqliteSchema(db, &error));
    EXPECT_FALSE(error.isEmpty());
    db.close();
  }
  // removeDatabase runs only after db has gone out of scope, as Qt requires.
  QSqlDatabase::removeDatabase(name);
  // Still the one intact schema, no half-done second run.
  EXPECT_EQ(ws.Column(tables), schema);
}

}  // namespace
}  // namespace jxc::test

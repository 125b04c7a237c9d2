/*
 * Turns the Schema declaration into SQL text. It produces the full script of each engine, one
 * upgrade script per later step for each server engine, and the statements that create or upgrade
 * the client's SQLite file. Every entry point walks schema.tables in order and decides for each
 * column and index whether it belongs, through StepOf, StepIndex, InFull and PartOf. Define,
 * CreateTable, CreateIndex and AddColumn spell the objects for each engine, while CommentLines and
 * Wrap turn the note markup into "-- " lines. SQL Server output is cut into GO batches and, in
 * step scripts, wrapped in IF guards so that a rerun changes nothing; the other engines use IF NOT
 * EXISTS. Problems checks the declaration for what these generators rely on.
 */
#include "db/schema_sql.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>

namespace jxc::schema {
namespace {

// The order of the scripts Scripts returns, and of the per-engine checks in Problems.
constexpr Engine kEngines[] = {kSqlite, kPostgres, kSqlServer};
// After "-- " this leaves Wrap 76 display columns of text.
constexpr int kCommentWidth = 79;  // a comment line, "-- " included
// SQL Server's limit of an index key, for every release the scripts are meant for.
constexpr int kSqlServerKeyLimit = 900;

// A mask of 0 is on no engine, which is how retiredOn = 0 means "never retired".
bool On(unsigned mask, Engine e) { return (mask & e) != 0; }

// Declaration strings contain CJK text and are UTF-8 encoded.
QString Str(const char* text) { return QString::fromUtf8(text); }

QString EngineName(Engine e) {
  return e == kSqlite     ? QStringLiteral("SQLite")
         : e == kPostgres ? QStringLiteral("PostgreSQL")
                          : QStringLiteral("SQL Server");
}
QString FilePrefix(Engine e) {
  return e == kSqlite     ? QStringLiteral("sqlite")
         : e == kPostgres ? QStringLiteral("postgresql")
                          : QStringLiteral("sqlserver");
}
// The tag of the engine's lines in notes.
QString Tag(Engine e) {
  // Same as FilePrefix except on PostgreSQL, whose tag is "postgres" and whose file prefix is
  // "postgresql".
  return e == kSqlite     ? QStringLiteral("sqlite")
         : e == kPostgres ? QStringLiteral("postgres")
                          : QStringLiteral("sqlserver");
}
// Empty on SQLite and PostgreSQL, so {dbo} vanishes there and the names stay unqualified.
QString Dbo(Engine e) { return e == kSqlServer ? QStringLiteral("dbo.") : QString(); }

// HOST and OWNER stay literal for the administrator to replace. SQLite has no command, so {run}
// expands to nothing on it.
QString RunCommand(Engine e, const QString& file) {
  if (e == kPostgres) return QStringLiteral("psql -h HOST -U OWNER -d jxc -v ON_ERROR_STOP=1 -f ") + file;
  if (e == kSqlServer) return QStringLiteral("sqlcmd -S HOST -U sa -d jxc -b -i ") + file;
  return {};
}

// Can return nullptr, as kDigest does on SQLite and PostgreSQL. Callers ask only for columns whose
// engines include e, and Problems reports a column without a type on one of its engines.
const char* TypeOn(const Column& c, Engine e) {
  return e == kSqlite ? c.type.sqlite : e == kPostgres ? c.type.postgres : c.type.sqlServer;
}

// A column or index without its own step belongs to the step of its table.
const char* StepOf(const Table& t, const Column& c) { return c.since ? c.since : t.since; }
const char* StepOf(const Table& t, const Index& i) { return i.since ? i.since : t.since; }
// nullptr never matches anything, not even another nullptr, so a missing name is never found as a
// step.
bool Same(const char* a, const char* b) { return a && b && qstrcmp(a, b) == 0; }

const Step* FindStep(const Schema& s, const char* name) {
  for (const Step& step : s.steps)
    if (Same(step.name, name)) return &step;
  return nullptr;
}
// Returns -1 for an unknown name. In ColumnUpTo, -1 compares as earlier than every step, and
// Problems reports such names.
int StepIndex(const Schema& s, const char* name) {
  for (size_t i = 0; i < s.steps.size(); ++i)
    if (Same(s.steps[i].name, name)) return int(i);
  return -1;
}
// The base is whichever step is first, not whichever is named "base"; Problems checks that the two
// agree.
bool IsBase(const Schema& s, const char* step) { return StepIndex(s, step) == 0; }
// Part of the full script of the engine (not left to the administrator).
bool InFull(const Schema& s, const char* step, Engine e) {
  // false both for an unknown step and for a step left to the administrator on e. For example,
  // unique-stock-rows is in the full SQLite script but not in postgresql.sql or sqlserver.sql.
  const Step* found = FindStep(s, step);
  return found && !On(found->optIn, e);
}

// Used by Problems to check that each key and index column exists on the engine being checked.
bool HasColumn(const Table& t, const char* name, Engine e) {
  return std::any_of(t.columns.begin(), t.columns.end(),
                     [&](const Column& c) { return Same(c.name, name) && On(c.engines, e); });
}

// ---- Comments ----------------------------------------------------------------

// Columns a character takes in a fixed-width font (CJK: two).
int DisplayWidth(const QString& text) {
  // Counts UTF-16 code units. Those at U+2E80 or above (the CJK ranges onward) count 2, so "单据" is
  // 4 columns wide and Chinese text wraps after half as many characters.
  int width = 0;
  for (const QChar ch : text) width += ch.unicode() >= 0x2E80 ? 2 : 1;
  return width;
}

void Wrap(const QString& paragraph, QStringList& out) {
  const int room = kCommentWidth - 3;
  QString line;
  for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!line.isEmpty() && DisplayWidth(line) + 1 + DisplayWidth(word) > room) {
      out << line;
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  if (!line.isEmpty()) out << line;
}

// Placeholders are expanded before the engine tags are matched, so a tagged line can hold them
// too. {run} needs the script's file name, which is why `file` is passed down.
QString Expand(QString text, Engine e, const QString& file) {
  text.replace(QLatin1String("{Engine}"), EngineName(e));
  text.replace(QLatin1String("{engine}"), FilePrefix(e));
  text.replace(QLatin1String("{dbo}"), Dbo(e));
  text.replace(QLatin1String("{run}"), RunCommand(e, file));
  return text;
}

// The lines of a note for the engine (markup: see schema_def.h), with
// `more` run on at the end of its last paragraph.
QStringList CommentLines(const QString& markup, Engine e, const QString& file, const QStringList& more = {}) {
  // The blank after the bracket is optional, and it is removed with the tag.
  static const QRegularExpression tag(QStringLiteral("^\\[(sqlite|postgres|sqlserver|servers)\\] ?"));
  QStringList out;
  QString paragraph;
  const auto flush = [&] {
    Wrap(paragraph, out);
    paragraph.clear();
  };
  for (QString line : Expand(markup, e, file).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = tag.match(line);
    if (m.hasMatch()) {
      const QString who = m.captured(1);
      // "servers" means PostgreSQL and SQL Server. Lines tagged for another engine are dropped
      // whole.
      const bool mine = who == QLatin1String("servers") ? e != kSqlite : who == Tag(e);
      if (!mine) continue;
      line = line.mid(m.capturedLength());
    }
    // A blank line, or a tagged line whose rest is blank, ends the paragraph and prints as "--".
    if (line.trimmed().isEmpty()) {
      flush();
      out << QString();
    } else if (line.startsWith(QLatin1String("  "))) {
      flush();
      out << line;
    } else {
      // The leading blank this adds to the paragraph is harmless, because Wrap drops empty words.
      paragraph += QLatin1Char(' ') + line.trimmed();
    }
  }
  // `more` joins the last paragraph. If the markup ended with a blank line, the sentences form a
  // paragraph of their own after it.
  for (const QString& sentence : more) paragraph += QLatin1Char(' ') + sentence;
  flush();
  return out;
}

// Empty lines become "--" with no trailing blank.
void Comment(QStringList& out, const QStringList& lines) {
  for (const QString& line : lines) out << (line.isEmpty() ? QStringLiteral("--") : QStringLiteral("-- ") + line);
}

// ---- Definitions ---------------------------------------------------------------

struct ColumnText {
  // Kept as separate parts so that CreateTable can line up names and types.
  QString name, type, tail;
};

ColumnText Define(const Column& c, Engine e) {
  ColumnText t{Str(c.name), Str(TypeOn(c, e)), {}};
  // A computed SQL Server column gets no collation, NULL or default tail. Its "type" becomes, for
  // num_key, "AS (CAST(HASHBYTES(...) AS binary(32))) PERSISTED".
  if (e == kSqlServer && c.computed) {
    t.type = QStringLiteral("AS (CAST(%1 AS %2)) PERSISTED").arg(Str(c.computed), t.type);
    return t;
  }
  QStringList tail;
  // SQLite gets nothing here, because its default text comparison is already binary.
  if (c.flags & kBinaryOrder) {
    if (e == kPostgres) tail << QStringLiteral("COLLATE \"C\"");
    if (e == kSqlServer) tail << QStringLiteral("COLLATE Latin1_General_BIN2");
  }
  if (e == kSqlServer && (c.flags & kAutoNumber)) tail << QStringLiteral("IDENTITY(1,1)");
  // SQL Server always states NULL or NOT NULL, and a key column counts as NOT NULL there. The
  // other engines print only NOT NULL.
  if (e == kSqlServer)
    tail << ((c.flags & (kNotNull | kPrimaryKey)) ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
  else if (c.flags & kNotNull)
    tail << QStringLiteral("NOT NULL");
  // The default is SQL text copied in as it is, for example "0".
  if (c.defaultValue) tail << QStringLiteral("DEFAULT ") + Str(c.defaultValue);
  if (c.flags & kPrimaryKey) tail << QStringLiteral("PRIMARY KEY");
  // Printed after PRIMARY KEY, giving "id INTEGER PRIMARY KEY AUTOINCREMENT".
  if (e == kSqlite && (c.flags & kNeverReused)) tail << QStringLiteral("AUTOINCREMENT");
  t.tail = tail.join(QLatin1Char(' '));
  return t;
}

// Used by AddColumn, where one column stands alone and needs no alignment.
QString OneLine(const ColumnText& t) {
  return t.tail.isEmpty() ? t.name + QLatin1Char(' ') + t.type
                          : t.name + QLatin1Char(' ') + t.type + QLatin1Char(' ') + t.tail;
}

// The columns of a table in the full script of the engine.
bool FullColumn(const Schema& s, const Table& t, const Column& c, Engine e) {
  return On(c.engines, e) && InFull(s, StepOf(t, c), e);
}
// A table that a step's script or the upgrade at open makes: every column
// that the step and the ones before it brought.
bool ColumnUpTo(const Schema& s, const Table& t, const Column& c, Engine e, const char* step) {
  // By step position. When building the upgrade-min-stock script (position 2), a column of
  // unique-stock-rows (1) counts and a column of upgrade-documents (3) does not.
  return On(c.engines, e) && StepIndex(s, StepOf(t, c)) <= StepIndex(s, step);
}

QString JoinNames(const std::vector<const char*>& names) {
  QStringList out;
  for (const char* n : names) out << Str(n);
  return out.join(QStringLiteral(", "));
}

// CREATE TABLE over the given columns, one per line, names and types lined up.
QStringList CreateTable(const Table& t, const std::vector<const Column*>& columns, Engine e, bool ifMissing,
                        const QString& indent) {
  // Define runs once per column, and its output is kept so the widths can be measured before any
  // line is built.
  std::vector<ColumnText> texts;
  int nameWidth = 0, typeWidth = 0;
  for (const Column* c : columns) {
    texts.push_back(Define(*c, e));
    nameWidth = std::max(nameWidth, int(texts.back().name.size()));
    // A computed column's long "AS (...)" text has no tail to line up with, so it does not widen
    // the type column.
    if (!(e == kSqlServer && c->computed)) typeWidth = std::max(typeWidth, int(texts.back().type.size()));
  }
  QStringList parts;
  for (const ColumnText& c : texts) {
    QString line = c.name.leftJustified(nameWidth) + QLatin1Char(' ');
    // The type is padded only when a tail follows, so no line ends in blanks.
    line += c.tail.isEmpty() ? c.type : c.type.leftJustified(typeWidth) + QLatin1Char(' ') + c.tail;
    parts << line;
  }
  // A key over several columns is appended as the last item, after all columns.
  if (!t.primaryKey.empty()) {
    QString key = QStringLiteral("PRIMARY KEY (") + JoinNames(t.primaryKey) + QLatin1Char(')');
    if (e == kSqlServer && t.sqlServerKeyName)
      key = QStringLiteral("CONSTRAINT ") + Str(t.sqlServerKeyName) + QLatin1Char(' ') + key;
    parts << key;
  }
  QStringList out;
  // SQL Server gets no IF NOT EXISTS; StepScript guards it with IF OBJECT_ID instead.
  out << indent + QStringLiteral("CREATE TABLE ") +
             (ifMissing && e != kSqlServer ? QStringLiteral("IF NOT EXISTS ") : QString()) + Dbo(e) + Str(t.name) +
             QStringLiteral(" (");
  for (int i = 0; i < parts.size(); ++i)
    out << indent + QStringLiteral("  ") + parts[i] + (i + 1 < parts.size() ? QStringLiteral(",") : QString());
  out << indent + QStringLiteral(");");
  return out;
}

QString CreateIndex(const Table& t, const Index& i, Engine e, bool ifMissing) {
  QString sql =
      QStringLiteral("CREATE ") + (i.unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ") +
      (ifMissing && e != kSqlServer ? QStringLiteral("IF NOT EXISTS ") : QString()) + Str(i.name) +
      QStringLiteral(" ON ") + Dbo(e) + Str(t.name) + QStringLiteral(" (") + JoinNames(i.columns) + QLatin1Char(')');
  // The filter text is copied as it is, for example " WHERE username IS NOT NULL".
  if (i.where) sql += QStringLiteral(" WHERE ") + Str(i.where);
  return sql + QLatin1Char(';');
}

// SQL Server spells it "ADD" without COLUMN and is guarded by COL_LENGTH in StepScript. PostgreSQL
// gets IF NOT EXISTS. SQLite gets neither, so SqliteUpgradeStatements first checks that the column
// is missing.
QString AddColumn(const Table& t, const Column& c, Engine e) {
  const QString def = OneLine(Define(c, e));
  if (e == kSqlServer)
    return QStringLiteral("ALTER TABLE dbo.") + Str(t.name) + QStringLiteral(" ADD ") + def + QLatin1Char(';');
  return QStringLiteral("ALTER TABLE ") + Str(t.name) + QStringLiteral(" ADD COLUMN ") +
         (e == kPostgres ? QStringLiteral("IF NOT EXISTS ") : QString()) + def + QLatin1Char(';');
}

// Statements handed to the client lose one trailing semicolon; other text is left as it is.
QString WithoutSemicolon(QString sql) {
  if (sql.endsWith(QLatin1Char(';'))) sql.chop(1);
  return sql;
}

// ---- SQL Server blocks ---------------------------------------------------------

QStringList Guarded(const QStringList& condition, const QStringList& body) {
  // The block opens with an empty line that separates it from the one before; StepScript removes
  // that line with mid(1) where a blank is already printed. The body is indented, and the block
  // ends with END and GO, so each guard is its own batch.
  QStringList out{QString()};
  out << condition;
  out << QStringLiteral("BEGIN");
  for (const QString& line : body) out << QStringLiteral("  ") + line;
  out << QStringLiteral("END") << QStringLiteral("GO");
  return out;
}

QStringList IndexCondition(const Table& t, const char* index, bool exists) {
  const QString head = exists ? QStringLiteral("IF EXISTS (") : QStringLiteral("IF NOT EXISTS (");
  // The second line is padded by the length of the head, so "AND" lines up under the SELECT. For
  // "IF NOT EXISTS (" that is 15 blanks.
  return {head + QStringLiteral("SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(N'dbo.") + Str(t.name) +
              QStringLiteral("')"),
          QString(head.size(), QLatin1Char(' ')) + QStringLiteral("AND name = N'") + Str(index) + QStringLiteral("')")};
}

// Printed once near the top of every SQL Server script, and closed by its own GO, so these
// settings apply to the whole script's session.
QStringList SessionOptions(const Schema& s) {
  QStringList out;
  Comment(out, CommentLines(
                   QStringLiteral("What filtered indexes and indexes on computed columns require of the session that "
                                  "creates them and of every session that writes their tables (ODBC and OLE DB "
                                  "connections have these by default)."),
                   kSqlServer, {}));
  for (const char* option : s.sqlServerSessionOptions) out << QStringLiteral("SET ") + Str(option) + QLatin1Char(';');
  out << QStringLiteral("GO");
  return out;
}

// "Key widths (bytes): primary key 4, ux_user_tab_username 200." of the keys
// a SQL Server script makes.
QString KeyWidths(const Table& t, const std::vector<const Index*>& indexes) {
  // The first column-level key is listed first, then a key over several columns, then the indexes
  // passed in. For danju_mx this gives "Key widths (bytes): ux_danju_mx_doc_line 44."
  QStringList keys;
  const auto columnKey = std::find_if(t.columns.begin(), t.columns.end(), [](const Column& c) {
    return (c.flags & kPrimaryKey) && On(c.engines, kSqlServer);
  });
  if (columnKey != t.columns.end())
    keys << QStringLiteral("primary key %1").arg(SqlServerKeyBytes(t, {columnKey->name}));
  if (!t.primaryKey.empty())
    keys << QStringLiteral("%1 %2")
                .arg(t.sqlServerKeyName ? Str(t.sqlServerKeyName) : QStringLiteral("primary key"))
                .arg(SqlServerKeyBytes(t, t.primaryKey));
  for (const Index* i : indexes)
    keys << QStringLiteral("%1 %2").arg(Str(i->name)).arg(SqlServerKeyBytes(t, i->columns));
  // A table without keys or indexes on SQL Server, such as banben, gets no sentence.
  if (keys.isEmpty()) return {};
  return QStringLiteral("Key widths (bytes): ") + keys.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString Banner() {
  return QStringLiteral("-- Made from src/db/schema_def.cpp by tools/schema_scripts: edit that, not this file.\n--");
}

// Quotes are doubled: it's becomes 'it''s'. SQL Server gets N'...', so the text is read as
// nvarchar and not in the code page.
QString Literal(const QString& value, Engine e) {
  return (e == kSqlServer ? QStringLiteral("N'") : QStringLiteral("'")) +
         QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// ---- Full scripts ----------------------------------------------------------------

QString FullScript(const Schema& s, Engine e) {
  const QString file = FilePrefix(e) + QStringLiteral(".sql");
  QStringList out{Banner()};
  const char* header = e == kSqlite ? s.sqliteHeader : e == kPostgres ? s.postgresHeader : s.sqlServerHeader;
  Comment(out, CommentLines(Str(header), e, file));
  if (e == kSqlServer) out << QString() << SessionOptions(s);
  // The sentence naming a step's upgrade is told once per step, on its first table. Of danju and
  // danju_mx, both of upgrade-documents, only danju's note gets it.
  QSet<QString> stepsTold;
  for (const Table& t : s.tables) {
    // Tables of an opt-in step are left out whole. Their columns and indexes are then filtered by
    // their own steps.
    if (!InFull(s, t.since, e)) continue;
    std::vector<const Column*> columns;
    for (const Column& c : t.columns)
      if (FullColumn(s, t, c, e)) columns.push_back(&c);
    std::vector<const Index*> indexes;
    for (const Index& i : t.indexes)
      if (On(i.engines, e) && InFull(s, StepOf(t, i), e)) indexes.push_back(&i);
    QStringList more;
    const Step* step = FindStep(s, t.since);
    // Base tables get no such sentence, since every database has them.
    if (!IsBase(s, t.since) && step && !stepsTold.contains(Str(step->name))) {
      stepsTold.insert(Str(step->name));
      // SQLite files are upgraded by the client when it opens them, so its sentence uses `adds`.
      // The servers name the step script, as in "An existing database gets them from
      // postgresql-upgrade-documents.sql."
      if (e == kSqlite)
        more << QStringLiteral("A file made before %1 existed gets %2 when the client opens it.")
                    .arg(Str(step->adds), Str(step->pronoun));
      else
        more << QStringLiteral("An existing database gets %1 from %2-%3.sql.")
                    .arg(Str(step->pronoun), FilePrefix(e), Str(step->name));
    }
    if (e == kSqlServer) {
      const QString widths = KeyWidths(t, indexes);
      // Added only when there is a key, as the last sentence of the table's comment.
      if (!widths.isEmpty()) more << widths;
    }
    out << QString();
    Comment(out, CommentLines(Str(t.note), e, file, more));
    out << CreateTable(t, columns, e, false, {});
    for (const Index* i : indexes) out << CreateIndex(t, *i, e, false);
    // Ends the table's batch, so each CREATE TABLE with its indexes runs on its own.
    if (e == kSqlServer) out << QStringLiteral("GO");
  }
  for (const Row& r : s.rows) {
    // Rows default to the servers only, so sqlite.sql inserts none.
    if (!On(r.engines, e)) continue;
    QStringList values;
    for (const QString& v : r.values) values << Literal(v, e);
    out << QString();
    Comment(out, CommentLines(Str(r.note), e, file));
    out << QStringLiteral("INSERT INTO ") + Dbo(e) + Str(r.table) + QStringLiteral(" (") + JoinNames(r.columns) +
               QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(");");
    if (e == kSqlServer) out << QStringLiteral("GO");
  }
  return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// ---- Step scripts ------------------------------------------------------------------

// What one step brings to one table on one engine.
struct StepPart {
  const Table* table = nullptr;
  bool create = false;                 // the table itself
  std::vector<const Column*> columns;  // added to the table that exists
  std::vector<const Index*> indexes;   // made
  std::vector<const Index*> retired;   // dropped
  bool Empty() const { return !create && columns.empty() && indexes.empty() && retired.empty(); }
};

// When the step creates the table, its columns go into CREATE TABLE. A kMayBeMissing column is
// listed again, to be added to a table that an earlier script made without it, as with
// min_stock.num_key on SQL Server. When the step does not create the table, only the columns whose
// own step is this one are added.
StepPart PartOf(const Table& t, const Step& step, Engine e) {
  StepPart p;
  p.table = &t;
  p.create = Same(t.since, step.name);
  for (const Column& c : t.columns) {
    if (!On(c.engines, e)) continue;
    const bool later = Same(StepOf(t, c), step.name) && !p.create;
    const bool repaired = p.create && (c.flags & kMayBeMissing);
    if (later || repaired) p.columns.push_back(&c);
  }
  for (const Index& i : t.indexes) {
    if (On(i.engines, e) && Same(StepOf(t, i), step.name)) p.indexes.push_back(&i);
    // A retired index is dropped by the step named in it. upgrade-min-stock drops the 1220-byte
    // ux_min_stock_num_name_place on SQL Server after making ux_min_stock_place_name_num_key.
    if (On(i.retiredOn, e) && Same(i.retiredBy, step.name)) p.retired.push_back(&i);
  }
  return p;
}

QStringList StepHeader(const Step& step, Engine e, const QString& file) {
  // An opt-in step's own header replaces all generated text, the sentence about session options
  // included.
  if (step.header) return CommentLines(Str(step.header), e, file);
  QString text = QStringLiteral(
                     "Adds %1 to an existing jxc database on {Engine} (databases created from {engine}.sql of "
                     "this release have %2 already). ")
                     .arg(Str(step.adds), Str(step.pronoun));
  // PostgreSQL needs the owner, because the script creates objects in the database.
  text += e == kPostgres ? QStringLiteral("Run it once as the owner of the database; running it again changes nothing:")
                         : QStringLiteral("Run it once in the database; running it again changes nothing:");
  // The two leading blanks keep the command unwrapped, and the newlines set it apart from the
  // sentences around it.
  text += QStringLiteral("\n  {run}\n");
  if (e == kSqlServer) text += QStringLiteral("It sets the session options it needs itself (no -I needed).\n");
  text += Str(step.whileMissing);
  return CommentLines(text, e, file);
}

// For each table, the order is: create, add columns, make indexes, drop retired ones. A retired
// index is dropped only after its replacement exists.
QString StepScript(const Schema& s, const Step& step, Engine e, const QString& file) {
  QStringList out{Banner()};
  Comment(out, StepHeader(step, e, file));
  if (e == kSqlServer) out << QString() << SessionOptions(s);
  for (const Table& t : s.tables) {
    const StepPart p = PartOf(t, step, e);
    if (p.Empty()) continue;
    // A SQL Server block comes with its blank line.
    if (e != kSqlServer || p.create) out << QString();
    // Used only when the step creates the table: all its columns up to this step, not columns of
    // later steps.
    std::vector<const Column*> columns;
    for (const Column& c : t.columns)
      if (ColumnUpTo(s, t, c, e, step.name)) columns.push_back(&c);
    if (p.create) {
      QStringList more;
      if (e == kSqlServer) {
        const QString widths = KeyWidths(t, p.indexes);
        if (!widths.isEmpty()) more << widths;
      }
      Comment(out, CommentLines(Str(t.note), e, file, more));
      if (e == kSqlServer)
        out << Guarded({QStringLiteral("IF OBJECT_ID(N'dbo.%1', N'U') IS NULL").arg(Str(t.name))},
                       CreateTable(t, columns, e, true, {}))
                   .mid(1);
      else
        out << CreateTable(t, columns, e, true, {});
    }
    for (const Column* c : p.columns) {
      if (e == kSqlServer)
        out << Guarded({QStringLiteral("IF COL_LENGTH(N'dbo.%1', N'%2') IS NULL").arg(Str(t.name), Str(c->name))},
                       {AddColumn(t, *c, e)});
      else
        out << AddColumn(t, *c, e);
    }
    for (const Index* i : p.indexes) {
      if (e == kSqlServer)
        out << Guarded(IndexCondition(t, i->name, false), {CreateIndex(t, *i, e, false)});
      else
        out << CreateIndex(t, *i, e, true);
    }
    for (const Index* i : p.retired) {
      if (e == kSqlServer)
        out << Guarded(IndexCondition(t, i->name, true),
                       {QStringLiteral("DROP INDEX %1 ON dbo.%2;").arg(Str(i->name), Str(t.name))});
      else
        out << QStringLiteral("DROP INDEX IF EXISTS %1;").arg(Str(i->name));
    }
  }
  return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace

// SQLite gets only sqlite.sql, because the client upgrades its files itself. Each server engine
// gets its full script plus one script per later step that brings that engine anything, named like
// "sqlserver-upgrade-documents.sql".
std::vector<ScriptFile> Scripts(const Schema& schema) {
  std::vector<ScriptFile> out;
  for (const Engine e : kEngines) {
    out.push_back({FilePrefix(e) + QStringLiteral(".sql"), FullScript(schema, e)});
    if (e == kSqlite) continue;
    for (const Step& step : schema.steps) {
      if (IsBase(schema, step.name)) continue;
      // A step with nothing for this engine gets no file.
      const bool any = std::any_of(schema.tables.begin(), schema.tables.end(),
                                   [&](const Table& t) { return !PartOf(t, step, e).Empty(); });
      if (!any) continue;
      const QString file = FilePrefix(e) + QLatin1Char('-') + Str(step.name) + QStringLiteral(".sql");
      out.push_back({file, StepScript(schema, step, e, file)});
    }
  }
  return out;
}

// Creates a new SQLite file: the tables and indexes of the full SQLite script, one statement per
// string. Opt-in steps apply only to the servers, so the unique stock-row index is included.
QStringList SqliteCreateStatements(const Schema& schema) {
  QStringList out;
  for (const Table& t : schema.tables) {
    if (!InFull(schema, t.since, kSqlite)) continue;
    std::vector<const Column*> columns;
    for (const Column& c : t.columns)
      if (FullColumn(schema, t, c, kSqlite)) columns.push_back(&c);
    out << WithoutSemicolon(CreateTable(t, columns, kSqlite, false, {}).join(QLatin1Char('\n')));
    for (const Index& i : t.indexes)
      if (On(i.engines, kSqlite) && InFull(schema, StepOf(t, i), kSqlite))
        out << WithoutSemicolon(CreateIndex(t, i, kSqlite, false));
  }
  return out;
}

// Lists the tables that have a SQLite column added by a later step or flagged kMayBeMissing. These
// are the tables whose columns the caller must report in SqliteContents. With the declaration
// shown, every such column is SQL Server only, so the list is empty.
QStringList SqliteTablesToInspect(const Schema& schema) {
  QStringList out;
  for (const Table& t : schema.tables)
    for (const Column& c : t.columns)
      if (On(c.engines, kSqlite) && (!Same(StepOf(t, c), t.since) || (c.flags & kMayBeMissing))) {
        out << Str(t.name);
        // Each table is listed once, however many of its columns qualify.
        break;
      }
  return out;
}

QStringList SqliteUpgradeStatements(const Schema& schema, const SqliteContents& contents) {
  // A working copy: it records each object as its statement is emitted, so later steps see tables,
  // columns and indexes created earlier in the same run. objects holds table and index names;
  // columns holds "table.column".
  SqliteContents has = contents;
  QStringList out;
  // Starts after the base. An upgrade never creates the base tables, which only
  // SqliteCreateStatements makes.
  for (size_t s = 1; s < schema.steps.size(); ++s) {
    const Step& step = schema.steps[s];
    for (const Table& t : schema.tables) {
      const StepPart p = PartOf(t, step, kSqlite);
      const QString table = Str(t.name);
      // A missing table is created with all its SQLite columns, including those of later steps,
      // and they are recorded so that no ALTER follows for them.
      if (p.create && !has.objects.contains(table)) {
        std::vector<const Column*> columns;
        for (const Column& c : t.columns)
          if (On(c.engines, kSqlite)) {
            columns.push_back(&c);
            has.columns.insert(table + QLatin1Char('.') + Str(c.name));
          }
        out << WithoutSemicolon(CreateTable(t, columns, kSqlite, true, {}).join(QLatin1Char('\n')));
        has.objects.insert(table);
      }
      for (const Column* c : p.columns) {
        const QString column = table + QLatin1Char('.') + Str(c->name);
        // A column is added only to a table that exists and lacks it. SQLite's ADD COLUMN has no
        // IF NOT EXISTS.
        if (has.columns.contains(column) || !has.objects.contains(table)) continue;
        out << WithoutSemicolon(AddColumn(t, *c, kSqlite));
        has.columns.insert(column);
      }
      for (const Index* i : p.indexes)
        if (!has.objects.contains(Str(i->name))) out << WithoutSemicolon(CreateIndex(t, *i, kSqlite, true));
      for (const Index* i : p.retired)
        if (has.objects.contains(Str(i->name))) out << QStringLiteral("DROP INDEX IF EXISTS ") + Str(i->name);
    }
  }
  return out;
}

// Examples: int 4, bigint 8, binary(32) 32, varchar(50) 50, nvarchar(255) 510. It returns -1 for
// an unknown column or a type without a size (text, nvarchar(max)). Since -1 is never over the
// limit, Problems reports no width for such keys.
int SqlServerKeyBytes(const Table& table, const std::vector<const char*>& columns) {
  static const QRegularExpression sized(QStringLiteral("^(n?var|n?)(char|binary)\\((\\d+)\\)$"));
  int bytes = 0;
  for (const char* name : columns) {
    const auto c = std::find_if(table.columns.begin(), table.columns.end(),
                                [&](const Column& col) { return Same(col.name, name) && On(col.engines, kSqlServer); });
    if (c == table.columns.end() || !c->type.sqlServer) return -1;
    const QString type = Str(c->type.sqlServer);
    if (type == QLatin1String("int")) {
      bytes += 4;
      continue;
    }
    if (type == QLatin1String("bigint")) {
      bytes += 8;
      continue;
    }
    const QRegularExpressionMatch m = sized.match(type);
    if (!m.hasMatch()) return -1;
    // Only nchar and nvarchar count two bytes per character; a type "nbinary" that matched the
    // pattern would count one.
    const bool national = m.captured(1).startsWith(QLatin1Char('n')) && m.captured(2) == QLatin1String("char");
    bytes += m.captured(3).toInt() * (national ? 2 : 1);
  }
  return bytes;
}

// An empty list means the declaration is consistent. Each entry names the object and what is wrong
// with it.
QStringList Problems(const Schema& schema) {
  QStringList out;
  if (schema.steps.empty() || !Same(schema.steps.front().name, "base"))
    out << QStringLiteral("the first step is not \"base\"");
  QSet<QString> stepNames;
  for (const Step& step : schema.steps)
    if (!step.name || stepNames.contains(Str(step.name)))
      out << QStringLiteral("step %1 named twice or not at all").arg(Str(step.name));
    else
      stepNames.insert(Str(step.name));
  // One map per engine, so one index name may serve disjoint engine masks, as ux_user_tab_username
  // does.
  QHash<QString, QString> indexNames[3];  // per engine: index name -> table
  QSet<QString> tableNames;
  for (const Table& t : schema.tables) {
    const QString table = Str(t.name);
    if (tableNames.contains(table)) out << table + QStringLiteral(": declared twice");
    tableNames.insert(table);
    const int tableStep = StepIndex(schema, t.since);
    if (tableStep < 0) out << table + QStringLiteral(": unknown step ") + Str(t.since);
    // A column or index may not belong to a step before its table's. StepIndex gives their order.
    const auto checkStep = [&](const char* step, const QString& what) {
      const int at = StepIndex(schema, step);
      if (at < 0)
        out << what + QStringLiteral(": unknown step ") + Str(step);
      else if (at < tableStep)
        out << what + QStringLiteral(": step %1 comes before its table's").arg(Str(step));
    };
    for (const Engine e : kEngines) {
      QSet<QString> columnNames;
      for (const Column& c : t.columns) {
        if (!On(c.engines, e)) continue;
        const QString what = table + QLatin1Char('.') + Str(c.name);
        if (columnNames.contains(Str(c.name))) out << what + QStringLiteral(": declared twice on ") + EngineName(e);
        columnNames.insert(Str(c.name));
        if (!TypeOn(c, e)) out << what + QStringLiteral(": no type on ") + EngineName(e);
      }
      const auto checkColumns = [&](const std::vector<const char*>& names, const QString& what) {
        for (const char* n : names)
          if (!HasColumn(t, n, e)) out << what + QStringLiteral(": no column %1 on ").arg(Str(n)) + EngineName(e);
      };
      checkColumns(t.primaryKey, table + QStringLiteral(" primary key"));
      for (const Index& i : t.indexes) {
        if (!On(i.engines, e)) continue;
        const QString what = Str(i.name);
        checkColumns(i.columns, what);
        // The slot of e in indexNames, in the order of kEngines.
        const int engineAt = e == kSqlite ? 0 : e == kPostgres ? 1 : 2;
        if (indexNames[engineAt].contains(what)) out << what + QStringLiteral(": declared twice on ") + EngineName(e);
        indexNames[engineAt].insert(what, table);
        // This is why ux_tab_total_num_name_place is left to SQLite and PostgreSQL: on SQL Server
        // it would be 510 + 510 + 200 = 1220 bytes.
        if (e == kSqlServer && SqlServerKeyBytes(t, i.columns) > kSqlServerKeyLimit)
          out << what + QStringLiteral(": key of %1 bytes on SQL Server").arg(SqlServerKeyBytes(t, i.columns));
      }
    }
    // Checked once, outside the engine loop. A column-level key gets no width check.
    if (!t.primaryKey.empty() && SqlServerKeyBytes(t, t.primaryKey) > kSqlServerKeyLimit)
      out << table + QStringLiteral(": primary key too wide on SQL Server");
    for (const Column& c : t.columns) {
      const QString what = table + QLatin1Char('.') + Str(c.name);
      if (c.since) checkStep(c.since, what);
      // Added to a table with rows (ALTER TABLE): nothing the rows cannot have.
      const bool added = (c.since && !Same(c.since, t.since)) || (c.flags & kMayBeMissing);
      if (added && (c.flags & (kNotNull | kPrimaryKey)) && !c.defaultValue)
        out << what + QStringLiteral(": added to a table that exists, so nullable or with a default");
      if (added && (c.flags & kPrimaryKey)) out << what + QStringLiteral(": a key cannot be added later");
    }
    for (const Index& i : t.indexes) {
      if (i.since) checkStep(i.since, Str(i.name));
      if (i.retiredBy) checkStep(i.retiredBy, Str(i.name));
      // A mask of retiring engines needs the step that drops the index.
      if (On(i.retiredOn, kEveryEngine) && !i.retiredBy) out << Str(i.name) + QStringLiteral(": retired by no step");
    }
  }
  for (const Row& r : schema.rows)
    if (!tableNames.contains(Str(r.table)) || r.columns.size() != r.values.size())
      out << QStringLiteral("row of %1: unknown table or values not matching its columns").arg(Str(r.table));
  return out;
}

}  // namespace jxc::schema

#include "db/planner_statistics.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace jxc {
namespace {

// Below this many rows by rowid a table is counted exactly; above it the
// largest rowid stands in for its size (the ledgers only grow).
constexpr qint64 kCountExactlyBelow = 20000;
// A leading column with fewer values than this (storerooms) gets its figure
// from the true count; more, and the sample's estimate holds.
constexpr int kFewValues = 64;
// Below this many rows every plan is fast: such a table is left as it is.
constexpr qint64 kWorthAnalysing = 1000;
// Rows each index is sampled on when a table is analysed.
constexpr int kAnalysisLimit = 1000;
// Indexes that serve lookups of one row only, marked "unordered" for the
// planner: it then never walks them for an order. The unique stock-row index
// was walked for the summed stock search of every storeroom (GROUP BY num,
// name, brand, …), a table seek per row although the grouping sorts anyway:
// about 2.5 times a scan on stock rows created in random order. Lookups by
// equality still use it.
constexpr const char* kLookupOnlyIndexes[] = {"ux_tab_total_num_name_place"};
constexpr QLatin1String kUnordered("unordered");

QByteArray Quoted(const QString& name) { return '"' + name.toUtf8().replace("\"", "\"\"") + '"'; }

class Statement {
 public:
  Statement(sqlite3* db, const QByteArray& sql) { sqlite3_prepare_v2(db, sql.constData(), -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Bind(int at, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (stmt_) sqlite3_bind_text(stmt_, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
  }
  bool Next() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
  bool Done() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
  qint64 Integer(int c) const { return sqlite3_column_int64(stmt_, c); }
  bool IsNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  QString Text(int c) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)),
                             sqlite3_column_bytes(stmt_, c));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

struct IndexStat {
  QString index;
  QString leading;  // first column; "" for an expression
  QString stat;     // sqlite_stat1's text, "" when the index has none
};

struct TableStats {
  QString table;
  qint64 rows = 0;
  std::vector<IndexStat> indexes;
};

qint64 TableRows(sqlite3* db, const QString& table) {
  Statement top(db, "select max(rowid) from " + Quoted(table));
  qint64 rows = -1;
  if (top.Next()) rows = top.IsNull(0) ? 0 : top.Integer(0);
  if (rows >= 0 && rows >= kCountExactlyBelow) return rows;
  Statement count(db, "select count(*) from " + Quoted(table));
  return count.Next() ? count.Integer(0) : 0;
}

std::vector<TableStats> Survey(sqlite3* db) {
  std::vector<TableStats> tables;
  {
    Statement list(db,
                   "select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'");
    while (list.Next()) tables.push_back(TableStats{list.Text(0), 0, {}});
  }
  for (TableStats& t : tables) {
    {
      Statement indexes(db, "select name from pragma_index_list(?)");
      indexes.Bind(1, t.table);
      while (indexes.Next()) t.indexes.push_back(IndexStat{indexes.Text(0), {}, {}});
    }
    if (t.indexes.empty()) continue;
    t.rows = TableRows(db, t.table);
    for (IndexStat& i : t.indexes) {
      Statement info(db, "select name from pragma_index_info(?) where seqno = 0");
      info.Bind(1, i.index);
      if (info.Next() && !info.IsNull(0)) i.leading = info.Text(0);
      // sqlite_stat1 is absent until the file's first ANALYZE: then no text.
      Statement stat(db, "select stat from sqlite_stat1 where tbl = ? and idx = ?");
      stat.Bind(1, t.table).Bind(2, i.index);
      if (stat.Next()) i.stat = stat.Text(0);
    }
  }
  return tables;
}

// Statistics missing for a table that has rows, or taken at a size far from
// today's.
bool Stale(const TableStats& t) {
  if (t.indexes.empty() || t.rows < kWorthAnalysing) return false;
  for (const IndexStat& i : t.indexes) {
    if (i.stat.isEmpty()) return true;
    const qint64 analysed = i.stat.section(QLatin1Char(' '), 0, 0).toLongLong();
    // Small tables move by more than half without changing any plan.
    if (t.rows > 2 * analysed + 1000 || analysed > 2 * t.rows + 1000) return true;
  }
  return false;
}

// The number of values of a column that has an index leading with it, by
// stepping from one value to the next through the index; `limit` when there
// are at least that many.
int FewValues(sqlite3* db, const QString& table, const QString& column, int limit) {
  const QByteArray t = Quoted(table), c = Quoted(column);
  Statement step(db, "with recursive v(x) as (select min(" + c + ") from " + t + " union all select (select min(" + c +
                         ") from " + t + " where " + c + " > v.x) from v where v.x is not null limit " +
                         QByteArray::number(limit + 1) + ") select count(x) from v");
  return step.Next() ? int(std::min<qint64>(step.Integer(0), limit)) : limit;
}

// The statistics text with the table's size and, where the leading column
// has few values (values > 0), its rows per value set from the true figures;
// "" when the text is close enough already (a quarter off at most).
QString CorrectedStat(const QString& stat, qint64 rows, int values) {
  QStringList parts = stat.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool ok = false, okFirst = false;
  if (parts.size() < 2 || rows <= 0) return {};
  const qint64 analysed = parts[0].toLongLong(&ok);
  const qint64 first = parts[1].toLongLong(&okFirst);
  if (!ok || !okFirst) return {};
  const auto far = [](qint64 have, qint64 want) { return std::llabs(have - want) * 4 > want; };
  const qint64 perValue = values > 0 ? std::max<qint64>(1, (rows + values / 2) / values) : first;
  if (!far(analysed, rows) && !far(first, perValue)) return {};
  parts[0] = QString::number(rows);
  parts[1] = QString::number(perValue);
  // Later columns narrow the rows further, never widen them.
  for (int p = 2; p < parts.size(); ++p) {
    const qint64 v = parts[p].toLongLong(&ok);
    if (!ok) break;
    if (v > perValue) parts[p] = QString::number(perValue);
  }
  return parts.join(QLatin1Char(' '));
}

bool LookupOnly(const QString& index) {
  for (const char* name : kLookupOnlyIndexes)
    if (index == QLatin1String(name)) return true;
  return false;
}

// The statistics text with "unordered" added where the index serves lookups
// only and lacks it; "" when nothing changes.
QString Marked(const QString& stat, const QString& index) {
  if (!LookupOnly(index) || stat.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(kUnordered)) return {};
  return stat + QLatin1Char(' ') + kUnordered;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

bool KeepPlannerStatistics(sqlite3* db) {
  if (!db || sqlite3_db_readonly(db, "main") == 1) return false;
  std::vector<TableStats> tables = Survey(db);
  QStringList analyse;
  for (const TableStats& t : tables)
    if (Stale(t)) analyse << t.table;

  bool inTransaction = false;
  const auto begin = [&] {
    if (!inTransaction) inTransaction = Exec(db, "BEGIN IMMEDIATE");
    return inTransaction;
  };
  const auto fail = [&] {
    if (inTransaction) Exec(db, "ROLLBACK");
    return false;
  };

  if (!analyse.isEmpty()) {
    if (!begin()) return false;
    Exec(db, "PRAGMA analysis_limit=" + QByteArray::number(kAnalysisLimit));
    for (const QString& table : analyse)
      if (!Exec(db, ("ANALYZE " + Quoted(table)).constData())) return fail();
    tables = Survey(db);
  }

  bool corrected = false;
  for (const TableStats& t : tables)
    for (const IndexStat& i : t.indexes) {
      if (i.stat.isEmpty() || t.rows < kWorthAnalysing) continue;
      const int values = i.leading.isEmpty() ? kFewValues : FewValues(db, t.table, i.leading, kFewValues);
      QString stat = CorrectedStat(i.stat, t.rows, values < kFewValues ? values : 0);
      const QString marked = Marked(stat.isEmpty() ? i.stat : stat, i.index);
      if (!marked.isEmpty()) stat = marked;
      if (stat.isEmpty()) continue;
      if (!begin()) return false;
      Statement update(db, "update sqlite_stat1 set stat = ? where tbl = ? and idx = ?");
      update.Bind(1, stat).Bind(2, t.table).Bind(3, i.index);
      if (!update.Done()) return fail();
      corrected = true;
    }

  if (!inTransaction) return false;
  // Makes the planner read the figures written by hand.
  if (corrected && !Exec(db, "ANALYZE sqlite_master")) return fail();
  if (!Exec(db, "COMMIT")) return fail();
  return true;
}

}  // namespace jxc

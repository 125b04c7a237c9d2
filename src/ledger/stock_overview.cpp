/*
 * Lists stock rows with their minimum quantities and edits those minimums. ListStockOverview tries
 * the select that left-joins min_stock onto tab_total and, if that fails, retries without the join
 * and marks minimums unavailable; both selects share the filter and order built by Filtered.
 * SetMinimum upserts or deletes a min_stock row in the engine's own form and, on failure, probes
 * both tables to tell a missing min_stock table from other errors.
 */
#include "ledger/stock_overview.h"

#include "core/text_rules.h"
#include "ledger/quantity.h"

namespace jxc {
namespace {

// Wraps the keyword for a contains match: "bolt" becomes "%bolt%". On PostgreSQL each backslash is
// doubled because LIKE uses backslash as its default escape there, so a typed backslash still
// matches itself.
QString ContainsPattern(QString keyword, Dialect::Kind engine) {
  if (engine == Dialect::Kind::PostgreSql) keyword.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return QLatin1Char('%') + keyword + QLatin1Char('%');
}

// The filter and order shared by both selects; the order follows the
// (place, name) index of the stock rows, so listing needs no sort.
SqlStatement Filtered(QString text, const StockOverviewQuery& query, Dialect::Kind engine) {
  // Conditions and values are appended in step so placeholders bind in order: keyword "bolt" and
  // place "A" give "where (t.name like ? or t.num like ?) and t.place = ?" with values %bolt%,
  // %bolt%, A. An empty keyword or place adds no condition.
  QVariantList values;
  QStringList conditions;
  if (!query.keyword.isEmpty()) {
    conditions << QStringLiteral("(t.name like ? or t.num like ?)");
    const QString pattern = ContainsPattern(query.keyword, engine);
    values << pattern << pattern;
  }
  if (!query.place.isEmpty()) {
    conditions << QStringLiteral("t.place = ?");
    values << query.place;
  }
  if (!conditions.isEmpty()) text += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
  text += QStringLiteral(" order by t.place, t.name");
  return {text, values};
}

const QString kStockColumns = QStringLiteral(
    "select t.num as num, t.name as name, t.brand as brand, t.unit as unit, t.specs as specs, "
    "t.quantity as quantity, t.place as place");

bool TableReadable(DbConnection& db, const QString& probe) {
  RecordSet rs;
  rs.AttachConnection(db);
  return rs.OpenStatement(SqlStatement(probe));
}

// The probes select with "where 1 = 0", so they fetch no rows and only test readability. True only
// when min_stock fails while tab_total reads, so a dead connection is not reported as a missing
// table.
bool MinimumTableMissing(DbConnection& db) {
  return !TableReadable(db, QStringLiteral("select min_quantity from min_stock where 1 = 0")) &&
         TableReadable(db, QStringLiteral("select quantity from tab_total where 1 = 0"));
}

}  // namespace

SqlStatement StockOverviewStatement(const StockOverviewQuery& query, Dialect::Kind engine) {
  return Filtered(kStockColumns + QStringLiteral(
                                      ", m.min_quantity as min_quantity from tab_total t left join min_stock m"
                                      " on m.num = t.num and m.name = t.name and m.place = t.place"),
                  query, engine);
}

SqlStatement StockOverviewWithoutMinimumStatement(const StockOverviewQuery& query, Dialect::Kind engine) {
  return Filtered(kStockColumns + QStringLiteral(" from tab_total t"), query, engine);
}

// No minimum is never low and an unreadable quantity counts as 0. Strictly below: quantity "4"
// with minimum 5 is low, "5" is not.
bool BelowMinimum(const QString& quantity, std::optional<qint64> minimum) {
  return minimum && StrictQuantity(quantity).value_or(0) < *minimum;
}

StockOverview ListStockOverview(DbConnection& db, const StockOverviewQuery& query) {
  StockOverview overview;
  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.OpenStatement(StockOverviewStatement(query, db.dialect().kind()))) {
    // Kept because the fallback's error is reported only when it leaves one; otherwise the joined
    // select's error is.
    const QString joinedError = rs.LastError();
    if (!rs.OpenStatement(StockOverviewWithoutMinimumStatement(query, db.dialect().kind()))) {
      overview.error = rs.LastError().isEmpty() ? joinedError : rs.LastError();
      return overview;
    }
    overview.minimumsAvailable = false;
  }
  overview.ok = true;
  const int count = rs.RecordCount();
  overview.rows.reserve(query.lowOnly ? 0 : count);
  QString minimum;
  for (int n = 0; n < count; ++n, rs.MoveNext()) {
    StockOverviewRow row;
    rs.ReadText(QStringLiteral("num"), row.num);
    rs.ReadText(QStringLiteral("name"), row.name);
    rs.ReadText(QStringLiteral("brand"), row.brand);
    rs.ReadText(QStringLiteral("unit"), row.model);
    rs.ReadText(QStringLiteral("specs"), row.unit);
    rs.ReadText(QStringLiteral("quantity"), row.quantity);
    rs.ReadText(QStringLiteral("place"), row.place);
    // row.minimum is set only when min_quantity was read, so the reused buffer's earlier value is
    // never parsed for another row.
    if (overview.minimumsAvailable && rs.ReadText(QStringLiteral("min_quantity"), minimum))
      row.minimum = StrictQuantity(minimum);
    row.low = BelowMinimum(row.quantity, row.minimum);
    // Skipped rows are left out of totalQuantity and lowCount too, so both cover only the listed
    // rows.
    if (query.lowOnly && !row.low) continue;
    overview.totalQuantity += TextToInt64(row.quantity);
    overview.lowCount += row.low ? 1 : 0;
    overview.rows << std::move(row);
  }
  return overview;
}

QStringList StockOverviewCells(const StockOverviewRow& row) {
  return {row.num,      row.name,
          row.brand,    row.model,
          row.unit,     row.quantity,
          row.minimum ? QString::number(*row.minimum) : QString(), row.place};
}

// A nullopt minimum deletes the row. SQL Server's merge takes holdlock so two upserts of one key
// serialise; the insert ... on conflict form needs a unique key on (num, name, place).
SqlStatement SetMinimumStatement(const QString& num, const QString& name, const QString& place,
                                 std::optional<qint64> minimum, Dialect::Kind engine) {
  if (!minimum)
    return {QStringLiteral("delete from min_stock where num = ? and name = ? and place = ?"), {num, name, place}};
  if (engine == Dialect::Kind::SqlServer)
    return {QStringLiteral(
                "merge min_stock with (holdlock) as m using (select ? as num, ? as name, ? as place, ? as "
                "min_quantity) as s on m.num = s.num and m.name = s.name and m.place = s.place"
                " when matched then update set min_quantity = s.min_quantity"
                " when not matched then insert (num, name, place, min_quantity)"
                " values (s.num, s.name, s.place, s.min_quantity);"),
            {num, name, place, *minimum}};
  return {QStringLiteral("insert into min_stock (num, name, place, min_quantity) values (?, ?, ?, ?)"
                         " on conflict (num, name, place) do update set min_quantity = excluded.min_quantity"),
          {num, name, place, *minimum}};
}

MinimumWriteResult SetMinimum(DbConnection& db, const QString& num, const QString& name, const QString& place,
                              std::optional<qint64> minimum) {
  if (db.Execute(SetMinimumStatement(num, name, place, minimum, db.dialect().kind()))) return {MinimumWrite::Saved, {}};
  // The write's own error is what both failure results carry.
  const QString error = db.LastError();
  if (MinimumTableMissing(db)) return {MinimumWrite::TableMissing, error};
  return {MinimumWrite::Failed, error};
}

// nullopt when the listing failed or has no minimums, so callers can tell that from a count of 0.
std::optional<int> CountBelowMinimum(DbConnection& db, const QString& place) {
  StockOverviewQuery query;
  query.place = place;
  query.lowOnly = true;
  const StockOverview overview = ListStockOverview(db, query);
  if (!overview.ok || !overview.minimumsAvailable) return std::nullopt;
  return overview.lowCount;
}

}  // namespace jxc

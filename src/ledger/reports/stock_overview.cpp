/*
 * Lists the stock rows with their minimums as a stream of eight cell texts per row, and writes one
 * minimum. StreamStockOverview runs the joined select, and runs the plain select only when the
 * joined one fails before any row was read, treating that as a server without min_stock. Each
 * row's cells are swapped out of the record set's buffers, its minimum is read and rewritten
 * plainly, its low flag is set, and it is counted before the sink gets it. ListStockOverview and
 * CountBelowMinimum are sinks over that stream. SetMinimum probes the tables after a failed write.
 */
#include "ledger/reports/stock_overview.h"

#include <array>

#include "core/text_rules.h"
#include "ledger/posting/quantity.h"

namespace jxc {
namespace {

// The filter and order shared by both selects (the order's form: see
// Dialect::OrderBy).
SqlStatement Filtered(QString text, const StockOverviewQuery& query, Dialect::Kind engine) {
  QVariantList values;
  QStringList conditions;
  // The pattern is bound twice, once for the name and once for the number; all conditions are
  // joined with and, so the keyword and the storeroom both apply.
  if (!query.keyword.isEmpty()) {
    conditions << QStringLiteral("(t.name like ? or t.num like ?)");
    const QString pattern = Dialect::For(engine).ContainsPattern(query.keyword);
    values << pattern << pattern;
  }
  if (!query.place.isEmpty()) {
    conditions << QStringLiteral("t.place = ?");
    values << query.place;
  }
  if (!conditions.isEmpty()) text += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
  text += QLatin1Char(' ') + Dialect::For(engine).OrderBy({QStringLiteral("t.place"), QStringLiteral("t.name")});
  return {text, values};
}

const QString kStockColumns = QStringLiteral(
    "select t.num as num, t.name as name, t.brand as brand, t.unit as unit, t.specs as specs, "
    "t.quantity as quantity, t.place as place");

// The statement's columns behind the cells of StockOverviewCells, in order.
const std::array<QString, kStockOverviewCellCount> kCellColumns = {
    QStringLiteral("num"),   QStringLiteral("name"),     QStringLiteral("brand"),        QStringLiteral("unit"),
    QStringLiteral("specs"), QStringLiteral("quantity"), QStringLiteral("min_quantity"), QStringLiteral("place")};
// Positions in kCellColumns: cell 3 (型号) is filled from the unit column and cell 4 (单位) from
// specs.
constexpr int kQuantityCell = 5;
constexpr int kMinimumCell = 6;

// Returns -1 when the column is absent; the exact pass runs first, so an exact match wins over one
// that matches only when case is ignored.
int ColumnOf(const QStringList& columns, const QString& name) {
  // Engines may report the names in another letter case.
  for (int c = 0; c < columns.size(); ++c)
    if (columns[c] == name) return c;
  for (int c = 0; c < columns.size(); ++c)
    if (columns[c].compare(name, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

// The minimum as the list shows it: the number written plainly, so that a
// stored "+5" or "007" reads 5 and 7. The text read is kept when it already is.
QString MinimumText(QString&& read, std::optional<qint64> minimum) {
  if (!minimum) {
    read.resize(0);  // empty, its buffer kept for the next row
    return std::move(read);
  }
  // StrictQuantity took it: digits, perhaps a '+' and blanks around them.
  const bool plain = read.size() == 1 ||
                     (read.front() >= QLatin1Char('1') && read.front() <= QLatin1Char('9') && read.back().isDigit());
  // "12" and "7" are kept as read; "007", "+5" and " 5" do not start with 1–9, and "5 " ends in a
  // blank, so they are rewritten as 7, 5, 5 and 5.
  return plain ? std::move(read) : QString::number(*minimum);
}

bool TableReadable(DbConnection& db, const QString& probe) {
  RecordSet rs;
  rs.AttachConnection(db);
  return rs.OpenStatement(SqlStatement(probe));
}

// The tab_total probe must succeed too, so that a failure hitting both statements, such as a lost
// connection, is not taken for a missing table; where 1 = 0 makes the probes return no rows.
bool MinimumTableMissing(DbConnection& db) {
  return !TableReadable(db, QStringLiteral("select min_quantity from min_stock where 1 = 0")) &&
         TableReadable(db, QStringLiteral("select quantity from tab_total where 1 = 0"));
}

}  // namespace

SqlStatement StockOverviewStatement(const StockOverviewQuery& query, Dialect::Kind engine) {
  // The left join keeps stock rows without a minimum, with a NULL min_quantity.
  return Filtered(
      kStockColumns + QStringLiteral(", m.min_quantity as min_quantity from tab_total t left join min_stock m"
                                     " on m.num = t.num and m.name = t.name and m.place = t.place"),
      query, engine);
}

SqlStatement StockOverviewWithoutMinimumStatement(const StockOverviewQuery& query, Dialect::Kind engine) {
  return Filtered(kStockColumns + QStringLiteral(" from tab_total t"), query, engine);
}

// An unreadable stock counts as 0, so with a minimum of 5 a stock text "abc" is low.
bool BelowMinimum(const QString& quantity, std::optional<qint64> minimum) {
  return minimum && StrictQuantity(quantity).value_or(0) < *minimum;
}

StockOverview StreamStockOverview(DbConnection& db, const StockOverviewQuery& query, const StockOverviewSink& row) {
  StockOverview overview;
  bool withMinimum = true;
  bool anyRead = false;
  std::array<int, kStockOverviewCellCount> source{};
  std::array<QString, kStockOverviewCellCount> cells;
  const auto visit = [&](const QStringList& columns, QString* values) {
    // The mapping is built once, from the first row of the run that returns rows.
    if (!anyRead) {
      // Where each cell sits among the statement's columns, found on the first row.
      for (int f = 0; f < kStockOverviewCellCount; ++f)
        source[size_t(f)] = f == kMinimumCell && !withMinimum ? -1 : ColumnOf(columns, kCellColumns[size_t(f)]);
      anyRead = true;
    }
    for (int f = 0; f < kStockOverviewCellCount; ++f) {
      const int at = source[size_t(f)];
      // Swapped, not moved: the record set decodes the next row into the
      // buffers this row's texts leave behind instead of allocating new ones.
      if (at < 0)
        cells[size_t(f)] = QString(QLatin1String(""));
      else
        cells[size_t(f)].swap(values[at]);
    }
    // Without the minimum column the cell maps to -1 and no minimum is read, so no row can be low.
    const std::optional<qint64> minimum = withMinimum ? StrictQuantity(cells[kMinimumCell]) : std::nullopt;
    cells[kMinimumCell] = MinimumText(std::move(cells[kMinimumCell]), minimum);
    const bool low = BelowMinimum(cells[kQuantityCell], minimum);
    // Rows dropped by lowOnly have still set anyRead, so a later failure of the joined statement
    // is reported instead of retried without minimums.
    if (query.lowOnly && !low) return;
    ++overview.rowCount;
    overview.totalQuantity += TextToInt64(cells[kQuantityCell]);
    overview.lowCount += low ? 1 : 0;
    row(cells.data(), minimum, low);
  };
  // A failure clears the counts of rows already handed over, so the totals of a failed run read
  // zero.
  const auto failed = [&overview](const QString& error) {
    overview.error = error;
    overview.rowCount = 0;
    overview.totalQuantity = 0;
    overview.lowCount = 0;
    return overview;
  };

  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.ForEachRow(StockOverviewStatement(query, db.dialect().kind()), visit)) {
    const QString joinedError = rs.LastError();
    // Rows already read mean the join itself works: that failure is the answer.
    if (anyRead) return failed(joinedError);
    // This must be set before the second run, whose first row then maps the minimum cell to -1.
    withMinimum = false;
    if (!rs.ForEachRow(StockOverviewWithoutMinimumStatement(query, db.dialect().kind()), visit))
      return failed(rs.LastError().isEmpty() ? joinedError : rs.LastError());
    overview.minimumsAvailable = false;
  }
  overview.ok = true;
  return overview;
}

StockOverview ListStockOverview(DbConnection& db, const StockOverviewQuery& query) {
  QList<StockOverviewRow> rows;
  StockOverview overview =
      StreamStockOverview(db, query, [&rows](QString* cells, std::optional<qint64> minimum, bool low) {
        StockOverviewRow row;
        row.num = std::move(cells[0]);
        row.name = std::move(cells[1]);
        row.brand = std::move(cells[2]);
        row.model = std::move(cells[3]);
        row.unit = std::move(cells[4]);
        row.quantity = std::move(cells[kQuantityCell]);
        row.place = std::move(cells[7]);
        row.minimum = minimum;
        row.low = low;
        rows << std::move(row);
      });
  // Rows gathered before a failure are dropped, so a failed overview comes back with no rows.
  if (overview.ok) overview.rows = std::move(rows);
  return overview;
}

// The minimum cell is written from the number, not from the stored text.
QStringList StockOverviewCells(const StockOverviewRow& row) {
  return {row.num,
          row.name,
          row.brand,
          row.model,
          row.unit,
          row.quantity,
          row.minimum ? QString::number(*row.minimum) : QString(),
          row.place};
}

SqlStatement SetMinimumStatement(const QString& num, const QString& name, const QString& place,
                                 std::optional<qint64> minimum, Dialect::Kind engine) {
  if (!minimum)
    return {QStringLiteral("delete from min_stock where num = ? and name = ? and place = ?"), {num, name, place}};
  // SQL Server takes no on conflict clause; merge under holdlock keeps a concurrent writer from
  // inserting the same key between the match and the insert.
  if (engine == Dialect::Kind::SqlServer)
    return {QStringLiteral("merge min_stock with (holdlock) as m using (select ? as num, ? as name, ? as place, ? as "
                           "min_quantity) as s on m.num = s.num and m.name = s.name and m.place = s.place"
                           " when matched then update set min_quantity = s.min_quantity"
                           " when not matched then insert (num, name, place, min_quantity)"
                           " values (s.num, s.name, s.place, s.min_quantity);"),
            {num, name, place, *minimum}};
  // The on conflict form needs a unique index or constraint on (num, name, place) of min_stock.
  return {QStringLiteral("insert into min_stock (num, name, place, min_quantity) values (?, ?, ?, ?)"
                         " on conflict (num, name, place) do update set min_quantity = excluded.min_quantity"),
          {num, name, place, *minimum}};
}

MinimumWriteResult SetMinimum(DbConnection& db, const QString& num, const QString& name, const QString& place,
                              std::optional<qint64> minimum) {
  if (db.Execute(SetMinimumStatement(num, name, place, minimum, db.dialect().kind()))) return {MinimumWrite::Saved, {}};
  // The write's error is taken before the probes run, so the reason returned is the write's own.
  const QString error = db.LastError();
  if (MinimumTableMissing(db)) return {MinimumWrite::TableMissing, error};
  return {MinimumWrite::Failed, error};
}

std::optional<int> CountBelowMinimum(DbConnection& db, const QString& place) {
  StockOverviewQuery query;
  query.place = place;
  query.lowOnly = true;
  // The empty sink keeps nothing; with lowOnly, lowCount is the number of rows streamed.
  const StockOverview overview = StreamStockOverview(db, query, [](QString*, std::optional<qint64>, bool) {});
  // Without min_stock no row has a minimum, so the count is unknown rather than 0.
  if (!overview.ok || !overview.minimumsAvailable) return std::nullopt;
  return overview.lowCount;
}

}  // namespace jxc

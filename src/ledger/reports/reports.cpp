/*
 * Builds and runs the stock card and the report page. The stock card sums both ledgers before the
 * range into an opening balance, then lists the range's receipt and issue rows in time order. Each
 * row carries a running balance and a summary taken from its matching document, and the closing
 * figure can be compared with tab_total. Document numbers are found by content in danju and
 * danju_mx; when that statement fails before any row, the rows are read again without numbers. The
 * report page picks one of five statements by ReportKind, reads its named columns and shapes the
 * rows into a table with chart series.
 */
#include "ledger/reports/reports.h"

#include <QHash>
#include <algorithm>
#include <map>

#include "core/text_rules.h"
#include "ledger/documents/document_kinds.h"

namespace jxc {
namespace {

int ColumnOf(const QStringList& columns, const QString& name) {
  // Engines may report the names in another letter case.
  for (int c = 0; c < columns.size(); ++c)
    if (columns[c].compare(name, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

// Reads every row of a statement, the named columns in the order asked.
bool ReadRows(DbConnection& db, const SqlStatement& statement, const QStringList& names,
              const std::function<void(const QStringList& cells)>& row, QString* error, bool* anyRow = nullptr) {
  RecordSet rs;
  rs.AttachConnection(db);
  QList<int> at;
  QStringList cells;
  const bool ran = rs.ForEachRow(statement, [&](const QStringList& columns, QString* values) {
    // Column positions are looked up once, on the first row, and reused for every row. A name not
    // found yields a null cell, and anyRow tells the caller whether the statement got as far as
    // returning rows.
    if (at.isEmpty()) {
      for (const QString& name : names) at << ColumnOf(columns, name);
      if (anyRow) *anyRow = true;
    }
    cells.clear();
    for (int i : at) cells << (i < 0 ? QString() : values[i]);
    row(cells);
  });
  // The error text is written only on failure, so a caller's earlier text survives a successful
  // read.
  if (!ran && error) *error = rs.LastError();
  return ran;
}

// "num = ? and name = ? [and place = ?]" of one ledger or the stock rows.
QString ProductFilter(const QString& alias, const StockCardQuery& query, QVariantList* values) {
  // Appends its values in the order of its placeholders, so it must be called at the point in the
  // text where the fragment lands. An empty place leaves out the storeroom condition and covers
  // every storeroom.
  QString text = alias + QStringLiteral(".num = ? and ") + alias + QStringLiteral(".name = ?");
  *values << query.num << query.name;
  if (!query.place.isEmpty()) {
    text += QStringLiteral(" and ") + alias + QStringLiteral(".place = ?");
    *values << query.place;
  }
  return text;
}

// The document listing a ledger row: same time, storeroom and product, the
// quantity with either sign (a stocktake's line holds the signed difference,
// its shortage row the amount), and for the issue kinds the project.
QString DocumentOf(const QString& alias, bool issueLedger) {
  // This is a correlated subquery on the outer row named by alias, and min() picks one number when
  // several documents match. Because the sign test goes both ways, a document line of -5 matches a
  // ledger row of 5 as well as one of -5.
  const QString match = QStringLiteral(
                            "(select min(d.doc_no) from danju d join danju_mx x on x.doc_no = d.doc_no"
                            " where d.time = %1.time and d.place = %1.place and x.num = %1.num and x.name = %1.name"
                            " and (x.quantity = %1.quantity or x.quantity = -%1.quantity)")
                            .arg(alias);
  // Issue rows also need a kind that writes issues. For kinds whose issue log is not the project,
  // the log is not compared at all.
  if (issueLedger)
    return match + QStringLiteral(
                       " and d.kind in (%1) and (d.kind in (%2) or coalesce(x.project, '') = "
                       "coalesce(%3.log, '')))")
                       .arg(KindList([](const DocumentKind& k) { return k.writesIssues; }),
                            KindList([](const DocumentKind& k) { return !k.issueLogIsProject; }), alias);
  return match +
         QStringLiteral(" and d.kind in (%1))").arg(KindList([](const DocumentKind& k) { return k.writesReceipts; }));
}

// A transfer's document stands in its source storeroom, and its lines'
// project names the target ("调拨至<target>", the value bound): the receipt
// row in the target is found by that, on the (kind, time) index.
QString TransferDocumentOf(Dialect::Kind engine) {
  // SQL Server concatenates with +, the other engines with ||. The fragment's one placeholder is
  // the log prefix, which the caller must bind at this fragment's position.
  const QString target =
      engine == Dialect::Kind::SqlServer ? QStringLiteral("? + r.place") : QStringLiteral("? || r.place");
  return QStringLiteral(
             "(select min(d.doc_no) from danju d join danju_mx x on x.doc_no = d.doc_no"
             " where d.kind = '%2' and d.time = r.time and x.num = r.num and x.name = r.name"
             " and x.quantity = r.quantity and x.project = %1)")
      .arg(target, doc::kTransfer);
}

}  // namespace

// --- the stock card ------------------------------------------------------------

SqlStatement StockCardOpeningStatement(const StockCardQuery& query) {
  // The opening balance is all receipts minus all issues strictly before the range start, and
  // coalesce turns an empty sum into 0. Values go in as the receipt filter, from, the issue
  // filter, from, matching the text.
  QVariantList values;
  const QString receipts = QStringLiteral("(select coalesce(sum(r.quantity), 0) from ru_ku r where ") +
                           ProductFilter(QStringLiteral("r"), query, &values) + QStringLiteral(" and r.time < ?)");
  values << query.from;
  const QString issues = QStringLiteral("(select coalesce(sum(c.quantity), 0) from chu_ku c where ") +
                         ProductFilter(QStringLiteral("c"), query, &values) + QStringLiteral(" and c.time < ?)");
  values << query.from;
  return {
      QStringLiteral("select ") + receipts + QStringLiteral(" as received, ") + issues + QStringLiteral(" as issued"),
      values};
}

SqlStatement StockCardMovementsStatement(const StockCardQuery& query, bool withDocuments, Dialect::Kind engine) {
  QVariantList values;
  // A union of both ledgers in which book 1 marks a receipt and book 2 an issue. Ordering by time,
  // then book, puts a receipt before an issue at the same time, so the running balance takes goods
  // in before it sends them out.
  QString text = QStringLiteral(
      "select m.time as time, m.book as book, m.quantity as quantity, m.log as log, "
      "m.doc_no as doc_no from (select r.time as time, 1 as book, r.quantity as quantity, "
      "'' as log, ");
  if (withDocuments) {
    text += QStringLiteral("coalesce(") + DocumentOf(QStringLiteral("r"), false) + QStringLiteral(", ") +
            TransferDocumentOf(engine) + QLatin1Char(')');
    // The prefix is bound here because TransferDocumentOf's placeholder comes before the WHERE
    // clause's placeholders in the text.
    values << kTransferLogPrefix;
  } else {
    text += QStringLiteral("''");
  }
  text += QStringLiteral(" as doc_no from ru_ku r where ") + ProductFilter(QStringLiteral("r"), query, &values) +
          QStringLiteral(" and r.time >= ? and r.time < ? union all select c.time, 2, c.quantity, c.log, ");
  // The range is half-open for both ledgers: from is included, to is excluded.
  values << query.from << query.to;
  text += withDocuments ? DocumentOf(QStringLiteral("c"), true) : QStringLiteral("''");
  text += QStringLiteral(" from chu_ku c where ") + ProductFilter(QStringLiteral("c"), query, &values) +
          QStringLiteral(" and c.time >= ? and c.time < ?) m order by m.time, m.book");
  values << query.from << query.to;
  return {text, values};
}

SqlStatement StockCardStockStatement(const StockCardQuery& query) {
  QVariantList values;
  // count(*) tells a product without stock rows (sum NULL, n 0) apart from one whose rows sum to
  // 0.
  const QString text = QStringLiteral("select sum(t.quantity) as quantity, count(*) as n from tab_total t where ") +
                       ProductFilter(QStringLiteral("t"), query, &values);
  return {text, values};
}

// Only the receipt ledger's expression has a placeholder, so only it adds a value. The caller must
// place the returned text where that value falls in order.
QString StockCardLedgerDocument(bool issueLedger, Dialect::Kind engine, QVariantList* values) {
  if (issueLedger) return DocumentOf(QStringLiteral("c"), true);
  *values << kTransferLogPrefix;
  return QStringLiteral("coalesce(") + DocumentOf(QStringLiteral("r"), false) + QStringLiteral(", ") +
         TransferDocumentOf(engine) + QLatin1Char(')');
}

QString StockCardSummary(bool issueLedger, qint64 quantity, const QString& log, const QString& documentNo) {
  // Rows of older clients have no document: a count's and a transfer's issue
  // rows are known by their log.
  if (issueLedger && log == kStocktakeLog) return kStocktakeLog;
  // A transfer's issue row is where its goods went on their way; a take-back's
  // red ink carries the same log, its document names it. Rows without a
  // document (older clients) keep their log.
  if (issueLedger && log.startsWith(kTransferLogPrefix)) {
    // Example: an issue row whose log is kTransferLogPrefix followed by "B", under a transfer
    // number, reads "调拨在途(至B)". Under a take-back number it goes on to that kind's summary; under
    // any other number it keeps its log.
    if (documentNo.startsWith(doc::kTransfer))
      return QStringLiteral("调拨在途(至%1)").arg(log.mid(kTransferLogPrefix.size()));
    if (!documentNo.startsWith(doc::kTransferTakeBack)) return log;
  }
  // The kind is found by the document number's first two characters. A summary containing %1 gets
  // the log filled in, and an empty one falls through to the fallbacks by ledger and sign.
  if (const DocumentKind* kind = FindDocumentKind(documentNo.left(2))) {
    const QString summary = issueLedger ? kind->issueSummary : kind->receiptSummary;
    if (!summary.isEmpty()) return summary.contains(QLatin1String("%1")) ? summary.arg(log) : summary;
  }
  if (!issueLedger) return quantity < 0 ? QStringLiteral("冲销") : QStringLiteral("入库");
  // A red-ink issue row without a document: a reversal or a return.
  if (quantity < 0) return QStringLiteral("冲销/退库(%1)").arg(log);
  return QStringLiteral("出库(%1)").arg(log);
}

StockCard ReadStockCard(DbConnection& db, const StockCardQuery& query) {
  StockCard card;
  // Returns a copy of the card marked failed with its rows cleared, so a caller never sees a
  // partly built listing.
  const auto failed = [&card](const QString& error) {
    card.ok = false;
    card.error = error;
    card.rows.clear();
    return card;
  };
  QString error;
  // The opening statement yields one row. For example, 40 received and 30 issued before the range
  // give an opening balance of 10.
  if (!ReadRows(
          db, StockCardOpeningStatement(query), {QStringLiteral("received"), QStringLiteral("issued")},
          [&card](const QStringList& cells) { card.opening = TextToInt64(cells[0]) - TextToInt64(cells[1]); }, &error))
    return failed(error);

  qint64 balance = card.opening;
  // Each movement shifts the running balance: from an opening of 10, a receipt of 5 gives 15 and a
  // following issue of 3 gives 12. The card's received and issued totals grow alongside.
  const auto movement = [&](const QStringList& cells) {
    StockCardRow row;
    row.time = cells[0];
    row.fromIssueLedger = cells[1] == QLatin1String("2");
    const qint64 quantity = TextToInt64(cells[2]);
    row.documentNo = cells[4];
    row.summary = StockCardSummary(row.fromIssueLedger, quantity, cells[3], row.documentNo);
    if (row.fromIssueLedger) {
      row.issued = quantity;
      card.issued += quantity;
      balance -= quantity;
    } else {
      row.received = quantity;
      card.received += quantity;
      balance += quantity;
    }
    row.balance = balance;
    card.rows.push_back(std::move(row));
  };
  const QStringList columns = {QStringLiteral("time"), QStringLiteral("book"), QStringLiteral("quantity"),
                               QStringLiteral("log"), QStringLiteral("doc_no")};
  bool anyRow = false;
  if (!ReadRows(db, StockCardMovementsStatement(query, true, db.dialect().kind()), columns, movement, &error,
                &anyRow)) {
    // A database without the document tables: the rows without numbers.
    if (anyRow) return failed(error);
    const qint64 opening = card.opening;
    // The second read starts from a fresh card that keeps the opening balance, and the running
    // balance goes back to that opening.
    card = StockCard();
    card.opening = balance = opening;
    if (!ReadRows(db, StockCardMovementsStatement(query, false, db.dialect().kind()), columns, movement, &error))
      return failed(error);
  }
  card.closing = balance;

  if (query.comparesWithStock) {
    if (!ReadRows(
            db, StockCardStockStatement(query), {QStringLiteral("quantity"), QStringLiteral("n")},
            [&card](const QStringList& cells) {
              // Stock is set only when at least one stock row exists; with none it stays empty.
              if (TextToInt64(cells[1]) > 0) card.stock = TextToInt64(cells[0]);
            },
            &error))
      return failed(error);
    // Missing stock counts as 0 here. A closing balance of 12 with no stock rows is therefore a
    // mismatch, and so is a closing balance of 0 against stock of 3.
    card.mismatch = card.stock.value_or(0) != card.closing;
  }
  card.ok = true;
  return card;
}

std::optional<std::vector<CardProduct>> FindCardProducts(DbConnection& db, const QString& keyword, const QString& place,
                                                         QString* error) {
  QVariantList values;
  // Grouping by number and name lists each product once across storerooms. min(t.unit) picks one
  // of its models when the storerooms hold different ones.
  QString text = QStringLiteral("select t.num as num, t.name as name, min(t.unit) as model from tab_total t");
  QStringList conditions;
  // An empty keyword or place drops that condition, so when both are empty every product is
  // listed.
  if (!keyword.isEmpty()) {
    conditions << QStringLiteral("t.name like ?");
    values << Dialect::For(db.dialect().kind()).ContainsPattern(keyword);
  }
  if (!place.isEmpty()) {
    conditions << QStringLiteral("t.place = ?");
    values << place;
  }
  if (!conditions.isEmpty()) text += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
  text += QStringLiteral(" group by t.num, t.name order by t.name, t.num");
  std::vector<CardProduct> found;
  if (!ReadRows(
          db, {text, values}, {QStringLiteral("num"), QStringLiteral("name"), QStringLiteral("model")},
          [&found](const QStringList& cells) {
            found.push_back({cells[0], cells[1], cells[2]});
          },
          error))
    return std::nullopt;
  // No match gives an empty list. nullopt means only that the statement failed, with the reason in
  // error.
  return found;
}

// --- the report page -------------------------------------------------------------

namespace {

bool IssueReport(ReportKind kind) {
  return kind == ReportKind::ConsumptionByProject || kind == ReportKind::IssuesByMonthProject ||
         kind == ReportKind::IssuesByMonthProduct;
}

// The ledger filters shared by the issue and receipt reports.
QString LedgerFilters(const QString& alias, const ReportQuery& query, Dialect::Kind engine, QVariantList* values) {
  const Dialect& dialect = Dialect::For(engine);
  // The range is half-open and the values are appended in text order. The keyword's pattern is
  // bound twice, once for the name and once for the number.
  QString text = alias + QStringLiteral(".time >= ? and ") + alias + QStringLiteral(".time < ?");
  *values << query.from << query.to;
  if (!query.place.isEmpty()) {
    text += QStringLiteral(" and ") + alias + QStringLiteral(".place = ?");
    *values << query.place;
  }
  if (!query.keyword.isEmpty()) {
    text += QStringLiteral(" and (%1.name like ? or %1.num like ?)").arg(alias);
    const QString pattern = dialect.ContainsPattern(query.keyword);
    *values << pattern << pattern;
  }
  // Only the three issue kinds get the project filter and the exclusions. coalesce makes a NULL
  // log compare as '', so rows without a log stay in; a bare NULL would make both tests unknown
  // and drop those rows.
  if (IssueReport(query.kind)) {
    if (!query.project.isEmpty()) {
      text += QStringLiteral(" and %1.log like ?").arg(alias);
      *values << dialect.ContainsPattern(query.project);
    }
    // Goods issued to projects: a transfer's issue row moves them to another
    // storeroom and a stocktake's corrects the count; neither is consumption.
    text += QStringLiteral(" and coalesce(%1.log, '') <> ? and coalesce(%1.log, '') not like ?").arg(alias);
    *values << kStocktakeLog << kTransferLogPrefix + QLatin1Char('%');
  }
  return text;
}

// A receipt row is a transfer's when the transfer's document (in the source
// storeroom) has its line with "调拨至<this storeroom>" (booked in one step)
// or a receipt of a transfer (签收) of this storeroom has it, a stocktake's
// surplus when the count's document of this storeroom has it; all by
// content, as the ledgers carry no document number.
QString NotMovedOrCounted(Dialect::Kind engine, QVariantList* values) {
  // The prefix is bound first because its placeholder is the first in this fragment. The caller
  // appends the fragment after LedgerFilters, whose values are already in place. Only kinds that
  // write receipts without being receipts themselves are searched.
  const QString target =
      engine == Dialect::Kind::SqlServer ? QStringLiteral("? + r.place") : QStringLiteral("? || r.place");
  *values << kTransferLogPrefix;
  return QStringLiteral(
             " and not exists (select 1 from danju d join danju_mx x on x.doc_no = d.doc_no"
             " where d.kind in (%2) and d.time = r.time and x.num = r.num and x.name = r.name"
             " and x.quantity = r.quantity and ((d.kind = '%3' and x.project = %1)"
             " or (d.kind in ('%4', '%5') and d.place = r.place)))")
      .arg(target, KindList([](const DocumentKind& k) { return k.writesReceipts && !k.receipt; }), doc::kTransfer,
           doc::kStocktake, doc::kTransferReceipt);
}

// Takes the first seven characters of the time text, the month when the time begins "yyyy-MM".
// SQLite spells the function substr, the other engines substring.
QString Month(const QString& column, Dialect::Kind engine) {
  return (engine == Dialect::Kind::Sqlite ? QStringLiteral("substr(%1, 1, 7)") : QStringLiteral("substring(%1, 1, 7)"))
      .arg(column);
}

}  // namespace

// withDocuments matters only for ReceiptsByMonth, the one kind that adds NotMovedOrCounted.
SqlStatement ReportStatement(const ReportQuery& query, Dialect::Kind engine, bool withDocuments) {
  QVariantList values;
  switch (query.kind) {
    // Rows come ordered by project, and RunReport relies on that order to insert a total after
    // each project's last row.
    case ReportKind::ConsumptionByProject: {
      const QString text =
          QStringLiteral(
              "select c.log as project, c.num as num, c.name as name, min(c.unit) as model, min(c.specs) as unit, "
              "sum(c.quantity) as quantity from chu_ku c where ") +
          LedgerFilters(QStringLiteral("c"), query, engine, &values) +
          QStringLiteral(" group by c.log, c.num, c.name order by c.log, c.num, c.name");
      return {text, values};
    }
    case ReportKind::IssuesByMonthProject: {
      const QString month = Month(QStringLiteral("c.time"), engine);
      const QString text =
          QStringLiteral("select %1 as month, c.log as item, sum(c.quantity) as quantity from chu_ku c where ")
              .arg(month) +
          LedgerFilters(QStringLiteral("c"), query, engine, &values) +
          QStringLiteral(" group by %1, c.log order by %1, c.log").arg(month);
      return {text, values};
    }
    case ReportKind::IssuesByMonthProduct:
    case ReportKind::ReceiptsByMonth: {
      const bool issues = query.kind == ReportKind::IssuesByMonthProduct;
      const QString alias = issues ? QStringLiteral("c") : QStringLiteral("r");
      const QString month = Month(alias + QStringLiteral(".time"), engine);
      // One piece after the other: the values are bound in the order of the text.
      QString text =
          QStringLiteral(
              "select %1 as month, %2.num as num, %2.name as item, sum(%2.quantity) as quantity from %3 %2 where ")
              .arg(month, alias, issues ? QStringLiteral("chu_ku") : QStringLiteral("ru_ku"));
      text += LedgerFilters(alias, query, engine, &values);
      // Receipts by month then leave out rows that NotMovedOrCounted matches to a transfer or a
      // stocktake surplus.
      if (!issues && withDocuments) text += NotMovedOrCounted(engine, &values);
      text += QStringLiteral(" group by %1, %2.num, %2.name order by %1, %2.num, %2.name").arg(month, alias);
      return {text, values};
    }
    case ReportKind::Reorder: {
      // Lists only products whose stock is below their minimum, joined on number, name and
      // storeroom. A product without a min_stock row never appears. Shortfall is the minimum minus
      // the stock, so a minimum of 20 and stock of 8 give 12.
      QString text = QStringLiteral(
          "select t.place as place, t.num as num, t.name as name, t.unit as model, t.specs as unit, "
          "t.quantity as quantity, m.min_quantity as minimum, m.min_quantity - t.quantity as shortfall "
          "from tab_total t join min_stock m on m.num = t.num and m.name = t.name and m.place = t.place "
          "where t.quantity < m.min_quantity");
      if (!query.place.isEmpty()) {
        text += QStringLiteral(" and t.place = ?");
        values << query.place;
      }
      if (!query.keyword.isEmpty()) {
        text += QStringLiteral(" and (t.name like ? or t.num like ?)");
        const QString pattern = Dialect::For(engine).ContainsPattern(query.keyword);
        values << pattern << pattern;
      }
      text += QStringLiteral(" order by t.place, t.name, t.num");
      return {text, values};
    }
  }
  return {};
}

namespace {

// Lines per item over the months: the items with the largest sums drawn, the
// rest together as 其他.
void MonthlyChart(ReportResult& table, int monthColumn, int itemColumn, int quantityColumn) {
  table.lines = true;
  // A std::map keeps the months sorted by their text, so the categories run in calendar order for
  // "yyyy-MM" months. Each month's index is its place in that order.
  std::map<QString, int> monthIndex;
  for (const QStringList& row : table.rows) monthIndex.emplace(row[monthColumn], 0);
  for (auto& [month, index] : monthIndex) {
    index = int(table.categories.size());
    table.categories << month;
  }
  QHash<QString, qint64> sums;
  QStringList order;
  // Sums the quantity per item and remembers the order items were first seen, so that stable_sort
  // keeps ties in that order.
  for (const QStringList& row : table.rows) {
    if (!sums.contains(row[itemColumn])) order << row[itemColumn];
    sums[row[itemColumn]] += TextToInt64(row[quantityColumn]);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&sums](const QString& a, const QString& b) { return sums[a] > sums[b]; });
  QHash<QString, int> seriesOf;
  // Example with two series drawn: items A 30, B 50 and C 10 give series B, then A, then 其他
  // holding C's 10.
  const int drawn = std::min(int(order.size()), kReportChartSeries);
  for (int i = 0; i < drawn; ++i) {
    seriesOf[order[i]] = i;
    table.series.push_back({order[i], QList<qint64>(table.categories.size(), 0)});
  }
  if (order.size() > drawn) table.series.push_back({QStringLiteral("其他"), QList<qint64>(table.categories.size(), 0)});
  for (const QStringList& row : table.rows) {
    // An item not drawn falls to the last series, which is 其他 whenever that series exists. When
    // every item is drawn, every item is in seriesOf and the default is never taken.
    const int s = seriesOf.value(row[itemColumn], int(table.series.size()) - 1);
    table.series[size_t(s)].values[monthIndex[row[monthColumn]]] += TextToInt64(row[quantityColumn]);
  }
}

}  // namespace

ReportResult RunReport(DbConnection& db, const ReportQuery& query) {
  ReportResult table;
  QStringList names;
  switch (query.kind) {
    case ReportKind::ConsumptionByProject:
      table.titles = {QStringLiteral("项目"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                      QStringLiteral("型号"), QStringLiteral("单位"),     QStringLiteral("出库数量")};
      names = {QStringLiteral("project"), QStringLiteral("num"),  QStringLiteral("name"),
               QStringLiteral("model"),   QStringLiteral("unit"), QStringLiteral("quantity")};
      // numberColumns holds indexes into titles; here the quantity sits in column 5.
      table.numberColumns = {5};
      break;
    case ReportKind::IssuesByMonthProject:
      table.titles = {QStringLiteral("月份"), QStringLiteral("项目"), QStringLiteral("出库数量")};
      names = {QStringLiteral("month"), QStringLiteral("item"), QStringLiteral("quantity")};
      table.numberColumns = {2};
      break;
    case ReportKind::IssuesByMonthProduct:
    case ReportKind::ReceiptsByMonth:
      table.titles = {
          QStringLiteral("月份"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
          query.kind == ReportKind::ReceiptsByMonth ? QStringLiteral("入库数量") : QStringLiteral("出库数量")};
      names = {QStringLiteral("month"), QStringLiteral("num"), QStringLiteral("item"), QStringLiteral("quantity")};
      table.numberColumns = {3};
      break;
    case ReportKind::Reorder:
      table.titles = {QStringLiteral("库房"),     QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                      QStringLiteral("型号"),     QStringLiteral("单位"),     QStringLiteral("库存"),
                      QStringLiteral("最低库存"), QStringLiteral("缺口")};
      names = {QStringLiteral("place"),   QStringLiteral("num"),      QStringLiteral("name"),
               QStringLiteral("model"),   QStringLiteral("unit"),     QStringLiteral("quantity"),
               QStringLiteral("minimum"), QStringLiteral("shortfall")};
      table.numberColumns = {5, 6, 7};
      break;
  }

  QList<QStringList> rows;
  QString error;
  // Clears rows first, so a retry never keeps rows from the failed read.
  const auto read = [&](bool withDocuments) {
    rows.clear();
    return ReadRows(
        db, ReportStatement(query, db.dialect().kind(), withDocuments), names,
        [&rows](const QStringList& cells) { rows << cells; }, &error);
  };
  // Without the document tables every receipt row counts, as it did before.
  if (!read(true) && !(query.kind == ReportKind::ReceiptsByMonth && read(false))) {
    table.error = error;
    // For the reorder report, a failed read may mean min_stock is missing. A statement that
    // selects no row still fails when the table or column is absent, so a failed probe sets
    // minimumsMissing.
    if (query.kind == ReportKind::Reorder) {
      RecordSet probe;
      probe.AttachConnection(db);
      table.minimumsMissing =
          !probe.OpenStatement(SqlStatement(QStringLiteral("select min_quantity from min_stock where 1 = 0")));
    }
    return table;
  }

  switch (query.kind) {
    case ReportKind::ConsumptionByProject: {
      // The products of each project, then the project's total; bars per project.
      qint64 total = 0;
      // Rows arrive ordered by project. After the last row of each project a total row is added,
      // its index is kept in totalRows, and the total becomes one bar. Example: project P with
      // rows of 5 and 7 gives rows 0 and 1, a total row "12" at index 2, and a bar of 12.
      for (int i = 0; i < rows.size(); ++i) {
        table.rows << rows[i];
        total += TextToInt64(rows[i][5]);
        if (i + 1 == rows.size() || rows[i + 1][0] != rows[i][0]) {
          table.totalRows << int(table.rows.size());
          table.rows << QStringList{rows[i][0], QString(), QStringLiteral("项目合计"),
                                    QString(),  QString(), QString::number(total)};
          table.categories << rows[i][0];
          // The single series is created at the first project, so with no rows the chart has no
          // series.
          if (table.series.empty()) table.series.push_back({QStringLiteral("出库数量"), {}});
          table.series[0].values << total;
          total = 0;
        }
      }
      break;
    }
    case ReportKind::IssuesByMonthProject:
      table.rows = rows;
      MonthlyChart(table, 0, 1, 2);
      break;
    case ReportKind::IssuesByMonthProduct:
    case ReportKind::ReceiptsByMonth:
      table.rows = rows;
      MonthlyChart(table, 0, 2, 3);
      break;
    case ReportKind::Reorder:
      table.rows = rows;
      table.series.push_back({QStringLiteral("缺口"), {}});
      // One bar per product name, its height the shortfall from column 7.
      for (const QStringList& row : rows) {
        table.categories << row[2];
        table.series[0].values << TextToInt64(row[7]);
      }
      break;
  }
  table.ok = true;
  return table;
}

}  // namespace jxc

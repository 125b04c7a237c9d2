/*
 * Finds the stock rows that disagree with their ledgers, and the ledger rows no document lists.
 * One statement returns each product's stock rows (side 0) and its summed receipts (side 1) and
 * issues (side 2), sorted by place, number, name and then side. RunStockCheck reads that stream
 * once, gathers the adjacent rows of a product into one StockCheckRow, and hands it to the sink
 * when the next product starts or the stream ends, if Differs says so. StockCheckCells turns such
 * a row into list texts.
 */
#include "ledger/reports/stock_check.h"

#include "ledger/documents/documents.h"
#include "ledger/posting/quantity.h"
#include "ledger/reports/reports.h"

namespace jxc {
namespace {

// A ledger sum as the engines hand it back: a signed whole number, perhaps
// with a fraction of zeros (decimal columns); nullopt for anything else.
std::optional<qint64> SignedFigure(const QString& text) {
  QStringView t = QStringView(text).trimmed();
  if (t.isEmpty()) return 0;  // no rows on that side
  const bool negative = t.startsWith(QLatin1Char('-'));
  if (negative) t = t.mid(1);
  // The sum of many rows may pass the range of one stock figure.
  if (const qsizetype dot = t.indexOf(QLatin1Char('.')); dot >= 0) {
    for (const QChar c : t.mid(dot + 1))
      if (c != QLatin1Char('0')) return std::nullopt;
    t = t.left(dot);
  }
  // More than 18 digits could overflow qint64, so they are refused, as is an integer part left
  // empty, as in "-" or ".0". Example: "-12.000" drops its zero fraction, reads 12 and returns
  // -12, while "3.5" and "+5" give nullopt.
  if (t.isEmpty() || t.size() > 18) return std::nullopt;
  qint64 v = 0;
  for (const QChar c : t) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    v = v * 10 + (c.unicode() - '0');
  }
  return negative ? -v : v;
}

// c holds the statement's columns, so c[1], c[2] and c[3] are place, num and name; the match is
// exact, so a name differing in case or blanks counts as another product.
bool SameProduct(const StockCheckRow& row, const QString* c) {
  return row.place == c[1] && row.num == c[2] && row.name == c[3];
}

}  // namespace

// A product with several stock rows is always listed, even when their sum matches the book figure.
bool StockCheckRow::Differs() const { return stockRows != 1 || !stock || *stock != book; }

QString StockCheckRow::Note() const {
  QStringList notes;
  if (stockRows == 0) notes << QStringLiteral("无库存记录");
  if (stockRows > 1) notes << QStringLiteral("%1 条重复的库存记录").arg(stockRows);
  if (stockRows > 0 && !stock) notes << QStringLiteral("库存数量不是有效的整数");
  if (!ledgerRows) notes << QStringLiteral("无出入库记录");
  return notes.join(QLatin1Char(','));
}

SqlStatement StockCheckStatement(const QString& place) {
  SqlStatement s;
  // Each call appends the storeroom to the values, in the same order as its where clause enters
  // the text.
  const auto where = [&](const QString& alias) {
    if (place.isEmpty()) return QString();
    s.values << place;
    return QStringLiteral(" where %1.place = ?").arg(alias);
  };
  // Figures as text: the stock is read strictly (StrictQuantity), the sums
  // as signed numbers, whatever the column's type on the server.
  s.text = QStringLiteral(
               "select 0 as side, t.place as place, t.num as num, t.name as name, t.brand as brand, t.unit as unit, "
               "t.specs as specs, cast(t.quantity as varchar(20)) as quantity from tab_total t") +
           where(QStringLiteral("t"));
  // The descriptive columns are not grouped, so min() picks one of them and each product yields
  // one row per ledger.
  const QString ledger = QStringLiteral(
      " union all select %1, %2.place, %2.num, %2.name, min(%2.brand), min(%2.unit), min(%2.specs), "
      "cast(sum(%2.quantity) as varchar(40)) from %3 %2");
  s.text += ledger.arg(QStringLiteral("1"), QStringLiteral("r"), QStringLiteral("ru_ku")) + where(QStringLiteral("r")) +
            QStringLiteral(" group by r.place, r.num, r.name");
  s.text += ledger.arg(QStringLiteral("2"), QStringLiteral("c"), QStringLiteral("chu_ku")) +
            where(QStringLiteral("c")) + QStringLiteral(" group by c.place, c.num, c.name");
  // Side sorts last, so a product's rows stay adjacent and its stock rows come first; the brand,
  // unit and specs then come from a stock row when there is one.
  s.text += QStringLiteral(" order by 2, 3, 4, 1");
  return s;
}

StockCheck RunStockCheck(DbConnection& db, const QString& place, const StockCheckSink& sink) {
  StockCheck check;
  StockCheckRow row;
  bool open = false;     // `row` holds a product
  bool readable = true;  // every figure of `row` could be read
  qint64 stockSum = 0;
  // Only a readable stock becomes a figure, so stock stays nullopt both without a stock row and
  // when any stock text failed StrictQuantity.
  const auto finish = [&] {
    if (!open) return;
    ++check.products;
    if (row.stockRows > 0 && readable) row.stock = stockSum;
    if (row.Differs()) {
      ++check.differing;
      sink(row);
    }
  };
  RecordSet rs;
  rs.AttachConnection(db);
  const bool ran = rs.ForEachRow(StockCheckStatement(place), [&](const QStringList&, QString* c) {
    // A new (place, num, name) closes the previous product first; its identity columns are then
    // moved out of the record set's buffers.
    if (!open || !SameProduct(row, c)) {
      finish();
      row = StockCheckRow();
      row.place = std::move(c[1]);
      row.num = std::move(c[2]);
      row.name = std::move(c[3]);
      row.brand = std::move(c[4]);
      row.model = std::move(c[5]);
      row.unit = std::move(c[6]);
      open = true;
      readable = true;
      stockSum = 0;
    }
    const QChar side = c[0].isEmpty() ? QLatin1Char('0') : c[0].front();
    if (side == QLatin1Char('0')) {
      ++row.stockRows;
      // Duplicate stock rows are summed and their texts joined: "3" and "4" give the text "3+4"
      // and a stock of 7.
      row.stockText = row.stockRows == 1 ? c[7] : row.stockText + QLatin1Char('+') + c[7];
      const std::optional<qint64> figure = StrictQuantity(c[7]);
      if (figure)
        stockSum += *figure;
      else
        readable = false;
      return;
    }
    row.ledgerRows = true;
    // Receipts of 10 and issues of 4 give a book figure of 6; a sum SignedFigure cannot read
    // counts as 0.
    const qint64 sum = SignedFigure(c[7]).value_or(0);
    row.book += side == QLatin1Char('1') ? sum : -sum;
  });
  // On a failure the last product is neither counted nor finished, and rows already handed to the
  // sink stay handed.
  if (!ran) {
    check.error = rs.LastError();
    return check;
  }
  finish();
  check.ok = true;
  return check;
}

// The difference is shown when the stock is known, or as 0 minus the book when there is no stock
// row (book 5 shows -5); with an unreadable stock it stays empty.
QStringList StockCheckCells(const StockCheckRow& row) {
  const QString stock = row.stockRows == 0 ? QString() : row.stock ? QString::number(*row.stock) : row.stockText;
  return {row.place,
          row.num,
          row.name,
          row.brand,
          row.model,
          row.unit,
          stock,
          QString::number(row.book),
          row.stock || row.stockRows == 0 ? QString::number(row.Difference()) : QString(),
          row.Note()};
}

SqlStatement UndocumentedRowsStatement(const QString& place, const QString& since, Dialect::Kind engine) {
  SqlStatement s;
  // Receipts carry book 1 and an empty log, issues book 2 and their log; only the receipt half
  // names its columns, and the union takes those names.
  const auto side = [&](bool issue) {
    const QString alias = issue ? QStringLiteral("c") : QStringLiteral("r");
    QString text = issue ? QStringLiteral("select c.time, c.place, 2, c.num, c.name, c.quantity, c.log, ")
                         : QStringLiteral(
                               "select r.time as time, r.place as place, 1 as book, r.num as num, r.name as name, "
                               "r.quantity as quantity, '' as log, ");
    text += StockCardLedgerDocument(issue, engine, &s.values);
    text += issue ? QStringLiteral(" from chu_ku c") : QStringLiteral(" as doc_no from ru_ku r");
    text += QStringLiteral(" where %1.time >= ?").arg(alias);
    s.values << since;
    if (!place.isEmpty()) {
      text += QStringLiteral(" and %1.place = ?").arg(alias);
      s.values << place;
    }
    return text;
  };
  // The NULL test on doc_no is applied outside the union, so it covers both halves; at one time,
  // receipts come before issues.
  s.text = QStringLiteral(
               "select m.time as time, m.place as place, m.book as book, m.num as num, m.name as name, "
               "m.quantity as quantity, m.log as log from (") +
           side(false) + QStringLiteral(" union all ") + side(true) +
           QStringLiteral(") m where m.doc_no is null order by m.time, m.book");
  return s;
}

UndocumentedRows ListUndocumentedRows(DbConnection& db, const QString& place, const QString& since) {
  UndocumentedRows found;
  // Without document tables every ledger row would count, so none is listed and the result still
  // reports success.
  if (!DocumentsAvailable(db)) {
    found.ok = true;
    found.documentsMissing = true;
    return found;
  }
  RecordSet rs;
  rs.AttachConnection(db);
  const bool ran =
      rs.ForEachRow(UndocumentedRowsStatement(place, since, db.dialect().kind()), [&](const QStringList&, QString* c) {
        UndocumentedRow r;
        r.time = std::move(c[0]);
        r.place = std::move(c[1]);
        // The book column gives the side, 2 for chu_ku; an unreadable quantity below is kept as 0.
        r.issue = c[2] == QLatin1String("2");
        r.num = std::move(c[3]);
        r.name = std::move(c[4]);
        r.quantity = SignedFigure(c[5]).value_or(0);
        r.log = std::move(c[6]);
        found.rows.push_back(std::move(r));
      });
  if (!ran) {
    found.error = rs.LastError();
    return found;
  }
  found.ok = true;
  return found;
}

}  // namespace jxc

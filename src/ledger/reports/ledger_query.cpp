/*
 * Builds and runs the ledger listing. LedgerQueryStatement turns a LedgerQuery into a
 * parameterised SELECT on chu_ku or ru_ku. StreamLedger runs it and reshapes each row into a line
 * number followed by the LedgerFields cells, summing the quantity as it goes. ListLedger keeps
 * those rows in the listing. TimeRangeBounds prepares the from and to bounds of a time-range query
 * before any of this runs.
 */
#include "ledger/reports/ledger_query.h"

#include "core/date_time.h"
#include "core/text_rules.h"

#include <vector>

namespace jxc {
namespace {

QString Table(LedgerBook book) {
  return book == LedgerBook::Issue ? QStringLiteral("chu_ku") : QStringLiteral("ru_ku");
}

QString KeywordColumn(LedgerCriterion criterion) {
  switch (criterion) {
    case LedgerCriterion::ProductNumber:
      return QStringLiteral("num");
    case LedgerCriterion::Project:
      return QStringLiteral("log");
    default:
      return QStringLiteral("name");
  }
}

}  // namespace

// Parsing the formatted texts back catches a picker date that yields no valid bound, and comparing
// the parsed bounds rejects an end before the start. The outputs are written even when it returns
// false.
bool TimeRangeBounds(const QDateTime& start, const QDateTime& end, QString* from, QString* to) {
  *from = FormatDateTime(start, 1, 1);
  *to = FormatDateTime(end.addDays(1), 1, 1);
  const QDateTime first = ParseDateTime(*from);
  const QDateTime last = ParseDateTime(*to);
  return first.isValid() && last.isValid() && last >= first;
}

SqlStatement LedgerQueryStatement(const LedgerQuery& query, Dialect::Kind engine) {
  const QString select = QStringLiteral("select * from ") + Table(query.book);
  if (query.criterion == LedgerCriterion::TimeRange)
    return {select + QStringLiteral(" where time>= ? and time<=? and place =?"), {query.from, query.to, query.place}};
  // Every criterion except TimeRange filters one column with LIKE. The values are listed in the
  // order of their placeholders.
  return {select + QStringLiteral(" where ") + KeywordColumn(query.criterion) + QStringLiteral(" like ? and place = ?"),
          {Dialect::For(engine).ContainsPattern(query.keyword), query.place}};
}

QStringList LedgerFields(LedgerBook book) {
  QStringList fields = {QStringLiteral("num"),     QStringLiteral("name"),  QStringLiteral("brand"),
                        QStringLiteral("unit"),    QStringLiteral("specs"), QStringLiteral("time"),
                        QStringLiteral("quantity")};
  if (book == LedgerBook::Issue) fields << QStringLiteral("log");
  return fields;
}

LedgerListing StreamLedger(DbConnection& db, const LedgerQuery& query, const LedgerRowSink& row) {
  LedgerListing listing;
  const QStringList fields = LedgerFields(query.book);
  const int fieldCount = int(fields.size());
  const int quantity = int(fields.indexOf(QStringLiteral("quantity")));
  // Where each listed field sits among the statement's columns, found on the first row.
  std::vector<int> source;
  // There is one slot more than the fields, because slot 0 holds the line number. For the issue
  // book's eight fields the sink gets nine cells, with the quantity in slot 7.
  std::vector<QString> cells(size_t(fieldCount) + 1);
  RecordSet rs;
  rs.AttachConnection(db);
  const bool ok =
      rs.ForEachRow(LedgerQueryStatement(query, db.dialect().kind()), [&](const QStringList& columns, QString* values) {
        if (source.empty()) {
          for (const QString& field : fields) {
            int at = int(columns.indexOf(field));
            // Falls back to a case-insensitive match for engines that report names in another
            // case. A field still not found stays -1 and lists as an empty cell in every row.
            if (at < 0)
              for (int c = 0; c < columns.size() && at < 0; ++c)
                if (columns[c].compare(field, Qt::CaseInsensitive) == 0) at = c;
            source.push_back(at);
          }
        }
        cells[0] = QString::number(++listing.rowCount);
        for (int f = 0; f < fieldCount; ++f)
          cells[size_t(f) + 1] =
              source[size_t(f)] < 0 ? QString(QLatin1String("")) : std::move(values[source[size_t(f)]]);
        listing.total += TextToInt64(cells[size_t(quantity) + 1]);
        row(cells.data(), fieldCount + 1);
      });
  // Rows already handed to the sink stay handed. Only the counts are reset, so a failed listing
  // reports no rows and no total.
  if (!ok) {
    listing.error = rs.LastError();
    listing.rowCount = 0;
    listing.total = 0;
    return listing;
  }
  listing.ok = true;
  return listing;
}

LedgerListing ListLedger(DbConnection& db, const LedgerQuery& query) {
  QList<QStringList> rows;
  LedgerListing listing = StreamLedger(
      db, query, [&rows](const QString* cells, int count) { rows.append(QStringList(cells, cells + count)); });
  if (listing.ok) listing.rows = std::move(rows);
  return listing;
}

}  // namespace jxc

/*
 * Lists the issue ledger (chu_ku) or the receipt ledger (ru_ku) of one place. Rows are selected
 * either by a time range or by a keyword contained in the number, the project or the name. The
 * values travel as statement parameters. ListLedger reads a fixed field list into text rows that
 * are numbered from 1, and it adds up their quantities.
 */
#include "ledger/ledger_query.h"

#include "core/date_time.h"
#include "core/text_rules.h"

namespace jxc {
namespace {

QString Table(LedgerBook book) {
  return book == LedgerBook::Issue ? QStringLiteral("chu_ku") : QStringLiteral("ru_ku");
}

// TimeRange never reaches this switch, because LedgerQueryStatement handles it first.
QString KeywordColumn(LedgerCriterion criterion) {
  switch (criterion) {
    case LedgerCriterion::ProductNumber: return QStringLiteral("num");
    case LedgerCriterion::Project: return QStringLiteral("log");
    default: return QStringLiteral("name");
  }
}

// On PostgreSQL a backslash is doubled, so that it matches itself inside LIKE. For example, a\b
// becomes %a\\b%.
QString ContainsPattern(QString keyword, Dialect::Kind engine) {
  if (engine == Dialect::Kind::PostgreSql) keyword.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return QLatin1Char('%') + keyword + QLatin1Char('%');
}

}  // namespace

// The upper bound is one day past end, formatted the same way as the lower bound. Returns false
// when either text fails to parse back, or when the bounds are reversed.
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
    return {select + QStringLiteral(" where time>= ? and time<=? and place =?"),
            {query.from, query.to, query.place}};
  return {select + QStringLiteral(" where ") + KeywordColumn(query.criterion) +
              QStringLiteral(" like ? and place = ?"),
          {ContainsPattern(query.keyword, engine), query.place}};
}

QStringList LedgerFields(LedgerBook book) {
  QStringList fields = {QStringLiteral("num"),  QStringLiteral("name"),  QStringLiteral("brand"),
                        QStringLiteral("unit"), QStringLiteral("specs"), QStringLiteral("time"),
                        QStringLiteral("quantity")};
  if (book == LedgerBook::Issue) fields << QStringLiteral("log");
  return fields;
}

LedgerListing ListLedger(DbConnection& db, const LedgerQuery& query) {
  LedgerListing listing;
  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.OpenStatement(LedgerQueryStatement(query, db.dialect().kind()))) {
    listing.error = rs.LastError();
    return listing;
  }
  listing.ok = true;
  const QStringList fields = LedgerFields(query.book);
  const int fieldCount = int(fields.size());
  // Each row starts with its ordinal, so a field's value sits one place to the right of its index.
  const int quantity = int(fields.indexOf(QStringLiteral("quantity")));
  const int count = rs.RecordCount();
  listing.rows.reserve(count);
  QString value;
  for (int n = 1; n <= count; ++n) {
    QStringList row;
    row.reserve(fieldCount + 1);
    row << QString::number(n);
    for (int f = 0; f < fieldCount; ++f) {
      rs.ReadText(fields.at(f), value);
      row << value;
    }
    // For the issue book, quantity is field 6, so it is read at row index 7. The total is the sum
    // of every row's quantity text.
    listing.total += TextToInt64(row.at(quantity + 1));
    listing.rows << std::move(row);
    rs.MoveNext();
  }
  return listing;
}

}  // namespace jxc

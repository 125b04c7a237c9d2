#pragma once
// The ledger queries: the issue ledger (chu_ku) and the receipt ledger (ru_ku)
// of one storeroom by product name, product number, project (issue ledger
// only) or date range, listed with line numbers and the total quantity.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "db/db_access.h"
#include "db/dialect.h"

namespace jxc {

enum class LedgerBook { Issue, Receipt };  // chu_ku, ru_ku
enum class LedgerCriterion { ProductName, ProductNumber, Project, TimeRange };

struct LedgerQuery {
  LedgerBook book = LedgerBook::Issue;
  LedgerCriterion criterion = LedgerCriterion::ProductName;
  QString keyword;   // the text criteria: the text as typed, a contains filter
  QString from, to;  // the time range: the bounds of TimeRangeBounds
  QString place;     // the storeroom; "" when the super administrator chose none
};

// Start and end picker → the bounds "yyyy-MM-dd" of a range of whole days:
// the end bound is the day after the end date. False when a date is invalid
// or the range ends before it starts.
bool TimeRangeBounds(const QDateTime& start, const QDateTime& end, QString* from, QString* to);

// The SELECT of a query. A keyword is bound as "%keyword%", so a % or _ the
// operator types still acts as a wildcard. PostgreSQL reads a backslash in a
// LIKE pattern as an escape character; there it is doubled so that a
// backslash matches itself as it does on the other engines.
SqlStatement LedgerQueryStatement(const LedgerQuery& query, Dialect::Kind engine = Dialect::Kind::Sqlite);

// Columns read for each listed row, in list order (after the line number).
// unit holds the model (型号), specs the unit of measure (单位), log the project.
QStringList LedgerFields(LedgerBook book);

struct LedgerListing {
  bool ok = false;          // the statement ran
  QString error;            // the database's reason when it did not
  QList<QStringList> rows;  // line number ("1", "2", …), then LedgerFields
  int rowCount = 0;         // rows listed
  qint64 total = 0;         // sum of the quantities; a text that is no whole number counts 0
};

// Runs the query on its own record set.
LedgerListing ListLedger(DbConnection& db, const LedgerQuery& query);

// The same query, each row handed to `row` as it is read (the cells of one
// LedgerListing row: line number, then LedgerFields) instead of being kept:
// the listing comes back with its rows empty and rowCount set.
using LedgerRowSink = std::function<void(const QString* cells, int count)>;
LedgerListing StreamLedger(DbConnection& db, const LedgerQuery& query, const LedgerRowSink& row);

}  // namespace jxc

#pragma once
// The statements of the stock-out page. Every value is bound; the fixed
// fragments keep their historic spacing and case because the statement
// catalogue compares them byte for byte.
#include <QString>
#include <QtGlobal>

#include "db/db_access.h"
#include "ledger/accounts/storerooms.h"

namespace jxc::stockout {

using jxc::kAllStorerooms;

// Distinct product names containing the keyword (not trimmed). Ordinary
// operators see their own storeroom only.
SqlStatement SuggestionStatement(const QString& keyword, bool superAdministrator, const QString& operatorStoreroom,
                                 Dialect::Kind engine = Dialect::Kind::SqlServer);

// The stock search. `nameBoxText` is the name box as it stands: empty means
// the whole stock; otherwise it is trimmed and used as a contains filter.
// `place` is the storeroom picked by the super administrator or, for every
// other operator, his own storeroom.
SqlStatement StockSearchStatement(const QString& nameBoxText, bool superAdministrator, const QString& place,
                                  Dialect::Kind engine = Dialect::Kind::SqlServer);

// Writes the remaining stock back, but only while the stored quantity still
// equals the figure it was computed from, so a booking made by another client
// since the search is never overwritten, and only while the row is the
// product's one stock row in the storeroom.
SqlStatement UpdateStockStatement(qint64 remaining, const QString& num, const QString& name, const QString& place,
                                  qint64 snapshot);

// The stored stock of one product in one storeroom, read when an update
// changed no row, to tell a changed figure from one no reader can take
// (the figure as Dialect::StockFigure reads it).
SqlStatement StoredStockStatement(const QString& num, const QString& name, const QString& place, Dialect::Kind engine);

// One issue-ledger row.
SqlStatement InsertIssueStatement(const QString& num, const QString& name, const QString& brand, const QString& model,
                                  const QString& unitOfMeasure, qint64 quantity, const QString& time,
                                  const QString& place, const QString& project);

// The projects of a storeroom (the project picker).
SqlStatement ProjectListStatement(const QString& storeroom);

}  // namespace jxc::stockout

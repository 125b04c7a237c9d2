/*
 * Runs the stock-out page's lookup statements on the caller's record set and reads the rows into
 * plain values. SearchStock reads each row of the stock search into a StockRow, parsing its stock
 * text strictly, and reports an open failure in the result. NameSuggestions and ProjectNames both
 * read a single column through ReadColumn. Engine picks the statement dialect from the record
 * set's connection. Each function closes the record set once its rows are read.
 */
#include "ledger/issue/issue_lookup.h"

#include "db/db_access.h"
#include "ledger/issue/issue_statements.h"
#include "ledger/posting/quantity.h"

namespace jxc {
namespace {

// The named column of every row; the record set is closed after.
QStringList ReadColumn(RecordSet& rs, const QString& column) {
  QStringList values;
  const int count = rs.RecordCount();
  // qMax keeps a negative record count from reaching reserve; the loop then runs zero times.
  values.reserve(qMax(count, 0));
  for (int n = 1; n <= count; ++n) {
    QString value;
    rs.ReadText(column, value);
    values << value;
    rs.MoveNext();
  }
  rs.Close();
  return values;
}

Dialect::Kind Engine(const RecordSet& rs) {
  // A record set without a connection is treated as SQL Server.
  return rs.Connection() ? rs.Connection()->dialect().kind() : Dialect::Kind::SqlServer;
}

}  // namespace

StockSearchResult SearchStock(RecordSet& rs, const QString& nameBoxText, bool superAdministrator,
                              const QString& place) {
  StockSearchResult result;
  // On a failed open the result has ok false, the last error and no rows.
  if (!rs.OpenStatement(stockout::StockSearchStatement(nameBoxText, superAdministrator, place, Engine(rs)))) {
    result.ok = false;
    result.error = rs.LastError();
    return result;
  }
  // Only the super administrator's picked storeroom is recorded; other operators' rows get "".
  const QString shownPlace = superAdministrator ? place : QString();
  const int count = rs.RecordCount();
  result.rows.reserve(size_t(qMax(count, 0)));
  for (int n = 1; n <= count; ++n) {
    StockRow row;
    rs.ReadText(QStringLiteral("num"), row.num);
    rs.ReadText(QStringLiteral("name"), row.name);
    rs.ReadText(QStringLiteral("brand"), row.brand);
    // The "unit" column fills model and "specs" fills unitOfMeasure.
    rs.ReadText(QStringLiteral("unit"), row.model);
    rs.ReadText(QStringLiteral("specs"), row.unitOfMeasure);
    rs.ReadText(QStringLiteral("quantity"), row.stockText);
    // Text that is no whole number in range leaves quantity empty while stockText keeps what was
    // stored.
    row.quantity = StrictQuantity(row.stockText);
    row.place = shownPlace;
    result.rows.push_back(std::move(row));
    rs.MoveNext();
  }
  rs.Close();
  return result;
}

QStringList NameSuggestions(RecordSet& rs, const QString& keyword, bool superAdministrator,
                            const QString& operatorStoreroom) {
  // An empty box lists nothing: every name of the storeroom would be read
  // only to be thrown away.
  if (keyword.isEmpty()) return {};
  rs.OpenStatement(stockout::SuggestionStatement(keyword, superAdministrator, operatorStoreroom, Engine(rs)));
  return ReadColumn(rs, QStringLiteral("name"));
}

QStringList ProjectNames(RecordSet& rs, const QString& storeroom) {
  // A failed open gives an empty list.
  if (!rs.OpenStatement(stockout::ProjectListStatement(storeroom))) return {};
  return ReadColumn(rs, QStringLiteral("ming_cheng"));
}

}  // namespace jxc

#pragma once
// What the stock-out page looks up: name suggestions, the stock it issues
// from and the projects goods are issued to.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace jxc {

class DbConnection;

// One stock row as the search returns it.
struct StockRow {
  QString num, name, brand, model, unitOfMeasure;
  QString stockText;              // the stored figure as text, as the list shows it
  std::optional<qint64> quantity; // nullopt: stockText is no whole number in range
  QString place;                  // the storeroom the super administrator picked, else ""
};

struct StockSearchResult {
  bool ok = true;
  QString error;  // the database's message when !ok
  std::vector<StockRow> rows;
};

// The stock search of the name box text (see stockout::StockSearchStatement).
StockSearchResult SearchStock(DbConnection& db, const QString& nameBoxText,
                              bool superAdministrator, const QString& place);

// Product names containing the keyword. The statement goes out for an empty
// keyword too (as it always has), but then nothing is listed.
QStringList NameSuggestions(DbConnection& db, const QString& keyword, bool superAdministrator,
                            const QString& operatorStoreroom);

// The projects of a storeroom; empty when the query fails.
QStringList ProjectNames(DbConnection& db, const QString& storeroom);

}  // namespace jxc

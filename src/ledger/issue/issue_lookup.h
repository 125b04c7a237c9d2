#pragma once
// What the stock-out page looks up: name suggestions, the stock it issues
// from and the projects goods are issued to. Each runs on the caller's record
// set (attached to its connection): a page that keeps one keeps its storage
// warm between keystrokes.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace jxc {

class RecordSet;

// One stock row as the search returns it.
struct StockRow {
  QString num, name, brand, model, unitOfMeasure;
  QString stockText;               // the stored figure as text, as the list shows it
  std::optional<qint64> quantity;  // nullopt: stockText is no whole number in range
  QString place;                   // the storeroom the super administrator picked, else ""
};

struct StockSearchResult {
  bool ok = true;
  QString error;  // the database's message when !ok
  std::vector<StockRow> rows;
};

// The stock search of the name box text (see stockout::StockSearchStatement).
StockSearchResult SearchStock(RecordSet& rs, const QString& nameBoxText, bool superAdministrator, const QString& place);

// Product names containing the keyword. An empty keyword lists nothing and
// sends no statement.
QStringList NameSuggestions(RecordSet& rs, const QString& keyword, bool superAdministrator,
                            const QString& operatorStoreroom);

// The projects of a storeroom; empty when the query fails.
// Each leaves the record set closed.
QStringList ProjectNames(RecordSet& rs, const QString& storeroom);

}  // namespace jxc

/*
 * Builds the SQL texts that the stock-in page runs against the stock table tab_total and the
 * receipt ledger ru_ku, with each value spliced into the text through Quote(). Stock is looked up
 * by name and storeroom, and a product's existing rows by number, name and storeroom. A new row is
 * inserted, or an existing one is set to a new figure, guarded by the quantity read earlier. A
 * ledger row is then written with the same time.
 */
#include "ledger/receipt_statements.h"

#include "db/db_access.h"

namespace jxc {
namespace {

// "('num','name','brand','unit','specs','quantity','time','place')"
QString ValueList(const StockInLine& line, const QString& time) {
  // This is the VALUES tuple shared by the stock row and the ledger row, in the column order of
  // both INSERTs: model lands in unit and unitOfMeasure lands in specs.
  return QStringLiteral("('") + Quote(line.num) + QStringLiteral("','") + Quote(line.name) +
         QStringLiteral("','") + Quote(line.brand) + QStringLiteral("','") + Quote(line.model) +
         QStringLiteral("','") + Quote(line.unitOfMeasure) + QStringLiteral("','") +
         Quote(line.quantity) + QStringLiteral("','") + Quote(time) + QStringLiteral("','") +
         Quote(line.place) + QStringLiteral("')");
}

}  // namespace

QString StockInLookupStatement(const QString& queryName, const QString& place) {
  return QStringLiteral("select * from tab_total where name like '%") + Quote(queryName) +
         QStringLiteral("%' and place = '") + Quote(place) + QStringLiteral("'");
}

QString NewStockRowStatement(const StockInLine& line, const QString& time) {
  return QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES ") +
         ValueList(line, time);
}

QString StockUpdateStatement(const StockInLine& line, const QString& newQuantity,
                             const QString& time, const QString& snapshot) {
  QString sql = QStringLiteral("update tab_total set quantity='") + Quote(newQuantity) +
                QStringLiteral("',time='") + Quote(time) + QStringLiteral("'  where num ='") +
                Quote(line.num) + QStringLiteral("' and name = '") + Quote(line.name) +
                QStringLiteral("'and place = '") + Quote(line.place) + QStringLiteral("'");
  // An empty snapshot stands for a looked-up row without a quantity. In SQL, '=' never matches
  // NULL, so that case needs 'is null' to hit the row at all.
  if (snapshot.isEmpty())
    sql += QStringLiteral(" and quantity is null");
  else
    sql += QStringLiteral(" and quantity = '") + Quote(snapshot) + QStringLiteral("'");
  return sql;
}

QString ExistingStockStatement(const StockInLine& line) {
  return QStringLiteral("select * from tab_total where num = '") + Quote(line.num) +
         QStringLiteral("' and name = '") + Quote(line.name) + QStringLiteral("' and place = '") +
         Quote(line.place) + QStringLiteral("'");
}

QString ReceiptLedgerStatement(const StockInLine& line, const QString& time) {
  return QStringLiteral("INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES ") +
         ValueList(line, time);
}

}  // namespace jxc

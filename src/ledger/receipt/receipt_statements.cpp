#include "ledger/receipt/receipt_statements.h"

namespace jxc {
namespace {

// The eight values of a stock or ledger row, in the column order of the inserts.
QVariantList RowValues(const ReceiptLine& line, const QString& time) {
  return {line.num, line.name, line.brand, line.model, line.unitOfMeasure, QVariant(line.quantity), time, line.place};
}

}  // namespace

SqlStatement StockInLookupStatement(const QString& queryName, const QString& place, Dialect::Kind engine) {
  return {QStringLiteral("select * from tab_total where name like ? and place = ?"),
          {Dialect::For(engine).ContainsPattern(queryName), place}};
}

SqlStatement NewStockRowStatement(const ReceiptLine& line, const QString& time) {
  return {QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
                         "(?,?,?,?,?,?,?,?)"),
          RowValues(line, time)};
}

SqlStatement StockUpdateStatement(const ReceiptLine& line, qint64 newQuantity, const QString& time) {
  // The historic text had "name = '…'and place": with a placeholder the blank
  // is needed, PostgreSQL refuses "$4and" as a malformed parameter.
  SqlStatement s{QStringLiteral("update tab_total set quantity=?,time=?  where num =? and name = ? and place = ?"),
                 {QVariant(newQuantity), time, line.num, line.name, line.place}};
  if (line.stockBefore) {
    s.text += QStringLiteral(" and quantity = ?");
    s.values << QVariant(*line.stockBefore);
  } else {
    s.text += QStringLiteral(" and quantity is null");
  }
  // Only the one stock row of the product: where an older client left
  // several, none of them is written (the booking tells why).
  s.text += QStringLiteral(" and (select count(*) from tab_total where num = ? and name = ? and place = ?) = 1");
  s.values << line.num << line.name << line.place;
  return s;
}

SqlStatement ExistingStockStatement(const ReceiptLine& line) {
  return {QStringLiteral("select * from tab_total where num = ? and name = ? and place = ?"),
          {line.num, line.name, line.place}};
}

SqlStatement ReceiptLedgerStatement(const ReceiptLine& line, const QString& time) {
  return {QStringLiteral("INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES "
                         "(?,?,?,?,?,?,?,?)"),
          RowValues(line, time)};
}

}  // namespace jxc

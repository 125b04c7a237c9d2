/*
 * Builds the stock-out page's statements as fixed text with bound values, choosing the text from
 * whether the operator is super administrator and which storeroom is in play. Search and
 * suggestion statements turn the name box into a contains pattern through the engine's dialect.
 * The stock update is conditional, writing only while the stored figure still matches the searched
 * one and the product has a single stock row. The remaining builders read one stored figure,
 * insert a ledger row and list a storeroom's projects.
 */
#include "ledger/issue/issue_statements.h"

#include "core/text_rules.h"

namespace jxc::stockout {
SqlStatement SuggestionStatement(const QString& keyword, bool superAdministrator, const QString& operatorStoreroom,
                                 Dialect::Kind engine) {
  // The keyword is used untrimmed, unlike the stock search.
  const QString pattern = Dialect::For(engine).ContainsPattern(keyword);
  // The super administrator's suggestions span every storeroom.
  if (superAdministrator) return {QStringLiteral("select DISTINCT name from tab_total where name like ?"), {pattern}};
  return {QStringLiteral("select DISTINCT name from tab_total where name like ? and place=?"),
          {pattern, operatorStoreroom}};
}

SqlStatement StockSearchStatement(const QString& nameBoxText, bool superAdministrator, const QString& place,
                                  Dialect::Kind engine) {
  // The emptiness test is made on the untrimmed text, so a box of spaces is filtered rather than
  // listing the whole stock.
  if (nameBoxText.isEmpty()) {
    if (!superAdministrator) return {QStringLiteral("select * from tab_total where place = ?"), {place}};
    // Across all storerooms the quantity is summed per product and no place column is read.
    if (place == kAllStorerooms)
      return {
          QStringLiteral(" select num,name,brand,unit,specs,sum(quantity) as quantity from tab_total group by "
                         "num , name , brand,unit,specs")};
    return {QStringLiteral("select * from tab_total where  place = ?"), {place}};
  }
  // The text is trimmed before it becomes the contains pattern.
  const QString k = Dialect::For(engine).ContainsPattern(Trim(nameBoxText));
  if (!superAdministrator)
    return {QStringLiteral("select * from tab_total where name like ? and place = ?"), {k, place}};
  if (place == kAllStorerooms)
    return {QStringLiteral(" select num, name, brand, unit, specs ,sum(quantity) as quantity   from "
                           "tab_total where name like ? group by num, name,  brand,unit , specs"),
            {k}};
  return {QStringLiteral("select * from tab_total where name like  ? and place = ?"), {k, place}};
}

// With snapshot 10 and remaining 6, the row becomes 6 only if it still holds 10 and the subquery
// counts exactly one row for that num, name and place; those three are bound twice, once for the
// subquery.
SqlStatement UpdateStockStatement(qint64 remaining, const QString& num, const QString& name, const QString& place,
                                  qint64 snapshot) {
  // Only the one stock row of the product: where an older client left
  // several, none of them is written (the booking tells why).
  return {QStringLiteral("update tab_total set quantity=?  where num =? and name = ? and place = ? "
                         "and quantity = ? and (select count(*) from tab_total where num = ? and "
                         "name = ? and place = ?) = 1"),
          {remaining, num, name, place, snapshot, num, name, place}};
}

SqlStatement StoredStockStatement(const QString& num, const QString& name, const QString& place, Dialect::Kind engine) {
  // The dialect's expression is aliased as quantity so the reader asks for the same column name on
  // every engine.
  return {QStringLiteral("select ") + Dialect::For(engine).StockFigure(QStringLiteral("quantity")) +
              QStringLiteral(" as quantity from tab_total where num = ? and name = ? and place = ?"),
          {num, name, place}};
}

SqlStatement InsertIssueStatement(const QString& num, const QString& name, const QString& brand, const QString& model,
                                  const QString& unitOfMeasure, qint64 quantity, const QString& time,
                                  const QString& place, const QString& project) {
  // Nine values in column order: model goes to unit, unitOfMeasure to specs and project to log.
  return {QStringLiteral("INSERT INTO chu_ku (num,name,brand,unit,specs,quantity,time,place,log) "
                         "VALUES (?,?,?,?,?,?,?,?,?)"),
          {num, name, brand, model, unitOfMeasure, quantity, time, place, project}};
}

SqlStatement ProjectListStatement(const QString& storeroom) {
  // Every column is selected; the lookup reads only ming_cheng.
  return {QStringLiteral("select * from xiangmu_mc WHERE di_dian = ?"), {storeroom}};
}

}  // namespace jxc::stockout

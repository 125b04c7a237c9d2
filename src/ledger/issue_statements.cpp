/*
 * Builds the SQL text for the stock-out page: name suggestions, the stock search, the guarded
 * stock update, the issue ledger row and a storeroom's project list. Each value is passed through
 * Quote and spliced into the text as a quoted literal. Nothing here runs a statement; the callers
 * send the text.
 */
#include "ledger/issue_statements.h"

#include "core/text_rules.h"
#include "db/db_access.h"

namespace jxc::stockout {

QString SuggestionStatement(const QString& keyword, bool superAdministrator,
                            const QString& operatorStoreroom) {
  QString sql = QStringLiteral("select DISTINCT name from tab_total where name like '%") +
                Quote(keyword);
  // The super administrator's suggestions come from every storeroom; anyone else sees only names
  // stocked in their own storeroom.
  if (superAdministrator) return sql + QStringLiteral("%'");
  return sql + QStringLiteral("%' and place='") + Quote(operatorStoreroom) + QStringLiteral("'");
}

// Chooses among four shapes. An empty name box lists every row of the place. Otherwise the trimmed
// text is matched anywhere in the name. Only a super administrator who picked kAllStorerooms gets
// the grouped form, which sums quantity per num, name, brand, unit and specs across storerooms.
// For example, 3 in one storeroom plus 4 in another shows one row of 7. Every other case reads the
// rows of one place.
QString StockSearchStatement(const QString& nameBoxText, bool superAdministrator,
                             const QString& place) {
  if (nameBoxText.isEmpty()) {
    if (!superAdministrator)
      return QStringLiteral("select * from tab_total where place = '") + Quote(place) +
             QStringLiteral("'");
    if (place == kAllStorerooms)
      return QStringLiteral(
          " select num,name,brand,unit,specs,sum(quantity) as quantity from tab_total group by "
          "num , name , brand,unit,specs");
    return QStringLiteral("select * from tab_total where  place = '") + Quote(place) +
           QStringLiteral("'");
  }
  const QString k = Trim(nameBoxText);
  if (!superAdministrator)
    return QStringLiteral("select * from tab_total where name like '%") + Quote(k) +
           QStringLiteral("%' and place = '") + Quote(place) + QStringLiteral("'");
  if (place == kAllStorerooms)
    return QStringLiteral(
               " select num, name, brand, unit, specs ,sum(quantity) as quantity   from "
               "tab_total where name like '%") +
           Quote(k) + QStringLiteral("%' group by num, name,  brand,unit , specs");
  return QStringLiteral("select * from tab_total where name like  '%") + Quote(k) +
         QStringLiteral("%' and place = '") + Quote(place) + QStringLiteral("'");
}

// The update matches only while the stored quantity still equals snapshot, the figure the caller
// read earlier. If another booking changed the figure in between, no row is updated.
QString UpdateStockStatement(const QString& remaining, const QString& num, const QString& name,
                             const QString& place, const QString& snapshot) {
  return QStringLiteral("update tab_total set quantity='") + Quote(remaining) +
         QStringLiteral("'  where num ='") + Quote(num) + QStringLiteral("' and name = '") +
         Quote(name) + QStringLiteral("' and place = '") + Quote(place) +
         QStringLiteral("' and quantity = '") + Quote(snapshot) + QStringLiteral("'");
}

// Each value sits inside one quoted list joined by sep. The project is written to the log column.
QString InsertIssueStatement(const QString& num, const QString& name, const QString& brand,
                             const QString& model, const QString& unitOfMeasure,
                             const QString& quantity, const QString& time,
                             const QString& place, const QString& project) {
  const QString sep = QStringLiteral("','");
  return QStringLiteral(
             "INSERT INTO chu_ku (num,name,brand,unit,specs,quantity,time,place,log) VALUES ('") +
         Quote(num) + sep + Quote(name) + sep + Quote(brand) + sep + Quote(model) + sep +
         Quote(unitOfMeasure) + sep + Quote(quantity) + sep + Quote(time) + sep + Quote(place) +
         sep + Quote(project) + QStringLiteral("')");
}

QString ProjectListStatement(const QString& storeroom) {
  return QStringLiteral("select * from xiangmu_mc WHERE di_dian = '") + Quote(storeroom) +
         QStringLiteral("'");
}

}  // namespace jxc::stockout

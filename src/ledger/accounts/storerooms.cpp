/*
 * Reads the address column of every user_tab row into a list. It walks as many rows as the record
 * set reports and closes the record set on both the failure and the success path.
 */
#include "ledger/accounts/storerooms.h"

namespace jxc {

SqlStatement StoreroomListStatement() { return {QStringLiteral("select * from user_tab")}; }

std::optional<QStringList> Storerooms(RecordSet& rs) {
  if (!rs.OpenStatement(StoreroomListStatement())) {
    rs.Close();
    return std::nullopt;
  }
  QStringList places;
  const int n = rs.RecordCount();
  for (int i = 0; i < n; ++i) {
    QString address;
    rs.ReadText(QStringLiteral("address"), address);
    places << address;
    rs.MoveNext();
  }
  rs.Close();
  return places;
}

}  // namespace jxc

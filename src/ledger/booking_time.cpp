#include "ledger/booking_time.h"

#include "core/text_rules.h"
#include "db/db_access.h"
#include "web/app_tools.h"

namespace jxc {

std::optional<BookingTime> ObtainBookingTime(DbConnection& db, RecordSet& rs) {
  if (auto network = AppTools::TryGetNetworkTime(db.config().timeServerUrl)) {
    return BookingTime{*network, DateTimeText(*network), true};
  }
  // The web server could not give the time: the database server's clock is the
  // next best shared clock (the PC clock is not trusted for the ledgers).
  std::optional<BookingTime> result;
  if (rs.OpenStatement(db.dialect().ServerBeijingTimeQuery())) {
    QString text;
    if (rs.ReadText(QStringLiteral("now"), text)) {
      const QDateTime value =
          QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      if (value.isValid()) result = BookingTime{value, DateTimeText(value), false};
    }
  }
  rs.Close();
  return result;
}

}  // namespace jxc

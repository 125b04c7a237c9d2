#pragma once
// The one time a confirmation stamps on its ledger rows.
#include <QDateTime>
#include <QString>
#include <optional>

namespace jxc {

class DbConnection;
class RecordSet;

struct BookingTime {
  QDateTime value;   // Beijing time, whole seconds
  QString text;      // the date-time text form, e.g. 2024年3月5日14时7分9秒
  bool fromNetwork;  // false: the database server's clock was used
};

// The network time first; when the web server cannot give it, the database
// server's clock (Beijing time) through the dialect's query on the given record
// set; nullopt when neither is available, so nothing is booked with a made-up time.
std::optional<BookingTime> ObtainBookingTime(DbConnection& db, RecordSet& rs);

}  // namespace jxc

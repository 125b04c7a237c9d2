#include "ledger/posting/booking_clock.h"

#include "core/date_time.h"
#include "core/text_rules.h"
#include "db/db_access.h"
#include "ledger/posting/network_clock.h"

namespace jxc {

BookingStamp BookingClock::StampFor(const QDateTime& beijing, bool fromNetwork) {
  BookingStamp stamp;
  stamp.value = beijing;
  stamp.text = DateTimeText(beijing);
  // The ledger is sorted and filtered by this text: always the 24-hour form.
  stamp.ledgerText = FormatDateTime(beijing, 1, 0, 2);
  stamp.fromNetwork = fromNetwork;
  return stamp;
}

std::optional<BookingStamp> BookingClock::Now(DbConnection& db) {
  // The time server is asked on its own thread and waited for only briefly
  // (the window keeps painting), so an unreachable one never freezes the window.
  if (auto network = NetworkClock::Instance().Ask(timeServerUrl_, kNetworkWait)) return StampFor(*network, true);
  return DatabaseNow(db);
}

std::optional<BookingStamp> BookingClock::DatabaseNow(DbConnection& db) {
  // Its own record set: the caller's results are left alone. A connection the
  // server dropped while the client sat idle is reopened by the first
  // statement, so a restarted server gives its time instead of a refusal.
  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.OpenStatement(db.dialect().ServerBeijingTimeQuery()) && db.EnsureAlive())
    rs.OpenStatement(db.dialect().ServerBeijingTimeQuery());
  QString text;
  if (!rs.ReadText(QStringLiteral("now"), text)) return std::nullopt;
  const QDateTime value = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!value.isValid()) return std::nullopt;
  return StampFor(value, false);
}

}  // namespace jxc

#pragma once
// The one time a confirmation stamps on its ledger rows, and where it comes from.
#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace jxc {

class DbConnection;

struct BookingStamp {
  QDateTime value;           // Beijing time, whole seconds
  QString text;              // the date-time text form, e.g. 2024年3月5日14时7分9秒
  QString ledgerText;        // as the ledgers store it: "yyyy-MM-dd HH:mm:ss", always 24-hour
  bool fromNetwork = false;  // false: the database server's clock was used
};

// Asked once per confirmation. The time server's answer to this
// confirmation's request first; when it does not answer in time, its answer
// of a few minutes before carried forward (NetworkClock::Ask); else the
// database server's clock (Beijing time, through the connection's dialect,
// reopening a connection found broken first); nullopt when neither is
// available, so that nothing is booked with a made-up time (the PC clock is
// not trusted for the ledgers).
class BookingClock {
 public:
  explicit BookingClock(QString timeServerUrl) : timeServerUrl_(std::move(timeServerUrl)) {}
  virtual ~BookingClock() = default;

  virtual std::optional<BookingStamp> Now(DbConnection& db);

  // How long a confirmation waits for the time server's answer.
  static constexpr std::chrono::milliseconds kNetworkWait{1500};

  // The database server's clock alone.
  static std::optional<BookingStamp> DatabaseNow(DbConnection& db);
  // A stamp for the given Beijing time.
  static BookingStamp StampFor(const QDateTime& beijing, bool fromNetwork);

 private:
  QString timeServerUrl_;
};

}  // namespace jxc

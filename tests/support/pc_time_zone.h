#pragma once
// The PC's time zone for the length of a scope (TZ, read again by the C
// library through tzset(); Qt's local time follows it).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>
#include <ctime>

namespace jxc::test {

class PcTimeZone {
 public:
  explicit PcTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    ::tzset();
  }
  ~PcTimeZone() {
    if (had_)
      qputenv("TZ", old_);
    else
      qunsetenv("TZ");
    ::tzset();
  }
  PcTimeZone(const PcTimeZone&) = delete;
  PcTimeZone& operator=(const PcTimeZone&) = delete;

  // The local offset in mid-January (to see that the zone took effect).
  static int JanuaryOffsetSeconds() {
    return QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC).toLocalTime().offsetFromUtc();
  }

 private:
  bool had_;
  QByteArray old_;
};

// PC zones around the world, with their offset in January: behind Beijing by
// a working day and more, on it, and ahead of it (the first to see a new day).
struct PcZone {
  const char* name;
  int januaryOffsetHours;
};
inline constexpr PcZone kPcZones[] = {
    {"UTC", 0}, {"America/Los_Angeles", -8}, {"Asia/Shanghai", 8}, {"Pacific/Kiritimati", 14}};

}  // namespace jxc::test

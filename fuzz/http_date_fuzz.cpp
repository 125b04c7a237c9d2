// Feeds arbitrary text to the HTTP date parser and the Beijing-time
// conversion. Whatever comes in, the result is a valid time at +8 h; a parsed
// date has fields in range and survives being written out and parsed again.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/text_rules.h"
#include "web/http_date.h"

namespace {

// Stops the run at a broken rule, naming its line.
void Check(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "rule broken at %s:%d\n", __FILE__, line);
  std::abort();
}
#define Require(condition) Check((condition), __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<jxc::HttpDateFields> fields = jxc::ParseHttpDate(text);
  const QDateTime beijing = jxc::DateHeaderToBeijingTime(text);
  Require(beijing.isValid());
  Require(beijing.offsetFromUtc() == 8 * 3600);
  Require(beijing.date().year() >= 100 && beijing.date().year() <= 10000);
  Require(!jxc::DateTimeText(beijing).isEmpty());

  if (!fields) {
    Require(jxc::DateTimeText(beijing) == QStringLiteral("100年1月1日8时"));
    return 0;
  }
  const jxc::HttpDateFields& f = *fields;
  Require(f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31);
  Require(f.hour >= 0 && f.hour <= 23 && f.minute >= 0 && f.minute <= 59);
  Require(f.second >= 0 && f.second <= 60 && f.year >= 0 && f.year <= 9999);

  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QString again = QString::asprintf("Mon, %02d %s %04d %02d:%02d:%02d GMT", f.day, kMonths[f.month - 1], f.year,
                                          f.hour, f.minute, f.second);
  const std::optional<jxc::HttpDateFields> reparsed = jxc::ParseHttpDate(again);
  Require(reparsed.has_value());
  Require(reparsed->year == f.year && reparsed->month == f.month && reparsed->day == f.day &&
          reparsed->hour == f.hour && reparsed->minute == f.minute && reparsed->second == f.second);
  Require(jxc::DateHeaderToBeijingTime(again) == beijing);
  return 0;
}

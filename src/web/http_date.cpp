/*
 * Parses the three HTTP date forms (RFC 1123, RFC 850 and asctime) into UTC fields and gives them
 * as Beijing time. ParseHttpDate tries each pattern in turn, accepts the weekday only if it is
 * spelled as a real one, fills the fields and passes them through a range check.
 * BeijingTimeFromUtcFields builds the instant from those fields and shifts it to the fixed +8 h
 * offset.
 */
#include "web/http_date.h"

#include <QRegularExpression>

#include "core/text_rules.h"

namespace jxc {
namespace {

constexpr int kBeijingOffsetSec = 8 * 3600;

// Maps a case-insensitive three-letter English month name to 1 to 12, and anything else to 0,
// which Checked then rejects.
int MonthNumber(QStringView name) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  for (int i = 0; i < 12; ++i) {
    if (name.compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0) return i + 1;
  }
  return 0;
}

// Three-letter names for RFC 1123 and asctime, full names for RFC 850; case is ignored.
bool IsWeekday(QStringView name, bool longForm) {
  static const char* const kShort[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
  static const char* const kLong[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
  for (int i = 0; i < 7; ++i) {
    if (name.compare(QLatin1String(longForm ? kLong[i] : kShort[i]), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

std::optional<HttpDateFields> Checked(const HttpDateFields& f) {
  // The patterns only capture digits, so no field can be negative and only upper bounds are
  // needed. Second 60 allows a leap second, and a day such as 30 February still passes this check.
  if (f.month < 1 || f.day < 1 || f.day > 31 || f.hour > 23 || f.minute > 59 || f.second > 60) return std::nullopt;
  return f;
}

}  // namespace

std::optional<HttpDateFields> ParseHttpDate(const QString& text) {
  // Only ASCII blanks and digits: \s and \d would also take other scripts' forms.
  static const QRegularExpression kRfc1123(
      QStringLiteral("^[ \\t]*([A-Za-z]{3}),[ \\t]+([0-9]{1,2})[ \\t]+([A-Za-z]{3})[ \\t]+([0-9]{4})[ \\t]+"
                     "([0-9]{2}):([0-9]{2}):([0-9]{2})[ \\t]+(?i:GMT|UTC)[ \\t]*\\z"));
  static const QRegularExpression kRfc850(
      QStringLiteral("^[ \\t]*([A-Za-z]{6,9}),[ \\t]+([0-9]{2})-([A-Za-z]{3})-([0-9]{2})[ \\t]+"
                     "([0-9]{2}):([0-9]{2}):([0-9]{2})[ \\t]+(?i:GMT)[ \\t]*\\z"));
  static const QRegularExpression kAsctime(
      QStringLiteral("^[ \\t]*([A-Za-z]{3})[ \\t]+([A-Za-z]{3})[ \\t]+([0-9]{1,2})[ \\t]+"
                     "([0-9]{2}):([0-9]{2}):([0-9]{2})[ \\t]+([0-9]{4})[ \\t]*\\z"));

  HttpDateFields f;
  // Every pattern is anchored at both ends, so trailing text after the zone or year makes the
  // match fail.
  if (const auto m = kRfc1123.match(text); m.hasMatch()) {
    if (!IsWeekday(m.capturedView(1), false)) return std::nullopt;
    f.day = m.capturedView(2).toInt();
    f.month = MonthNumber(m.capturedView(3));
    f.year = m.capturedView(4).toInt();
    f.hour = m.capturedView(5).toInt();
    f.minute = m.capturedView(6).toInt();
    f.second = m.capturedView(7).toInt();
    return Checked(f);
  }
  if (const auto m = kRfc850.match(text); m.hasMatch()) {
    if (!IsWeekday(m.capturedView(1), true)) return std::nullopt;
    f.day = m.capturedView(2).toInt();
    f.month = MonthNumber(m.capturedView(3));
    // For example "06-Nov-94" gives 1994 and "06-Nov-05" gives 2005.
    const int yy = m.capturedView(4).toInt();
    // Two-digit years: the century that puts the date nearest to now.
    f.year = yy < 70 ? 2000 + yy : 1900 + yy;
    f.hour = m.capturedView(5).toInt();
    f.minute = m.capturedView(6).toInt();
    f.second = m.capturedView(7).toInt();
    return Checked(f);
  }
  // asctime has no comma and puts the month before the day, as in "Sun Nov  6 08:49:37 1994";
  // several blanks between fields are accepted.
  if (const auto m = kAsctime.match(text); m.hasMatch()) {
    if (!IsWeekday(m.capturedView(1), false)) return std::nullopt;
    f.month = MonthNumber(m.capturedView(2));
    f.day = m.capturedView(3).toInt();
    f.hour = m.capturedView(4).toInt();
    f.minute = m.capturedView(5).toInt();
    f.second = m.capturedView(6).toInt();
    f.year = m.capturedView(7).toInt();
    return Checked(f);
  }
  // Any other text, the empty one included, yields nullopt.
  return std::nullopt;
}

// For example 23:30:00 on 31 December UTC becomes 07:30:00 on 1 January of the next year.
QDateTime BeijingTimeFromUtcFields(const HttpDateFields& utc) {
  const QDateTime clamped = MakeClampedDateTime(utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
  // The fields are UTC; shown at the fixed +8 h offset, the value's date and
  // time are Beijing's (with every carry), whatever the PC's own zone is.
  const QDateTime instant(clamped.date(), clamped.time(), Qt::UTC);
  return instant.toOffsetFromUtc(kBeijingOffsetSec);
}

QDateTime DateHeaderToBeijingTime(const QString& dateText) {
  // Unparsable text is not reported here; it turns into default fields, so callers that must tell
  // a failure apart use ParseHttpDate or the Try forms.
  return BeijingTimeFromUtcFields(ParseHttpDate(dateText).value_or(HttpDateFields{}));
}

}  // namespace jxc

#pragma once
// HTTP date texts (the Date response header) and their conversion to Beijing time.
#include <QDateTime>
#include <QString>
#include <optional>

namespace jxc {

struct HttpDateFields {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Parses an HTTP date: the RFC 1123 form "Tue, 05 Mar 2024 06:07:09 GMT" and
// the two obsolete forms HTTP still allows (RFC 850 "Tuesday, 05-Mar-24 ..."
// and asctime "Tue Mar  5 06:07:09 2024"). Blanks around the text are allowed.
// Fields are checked for range (day 1..31, hour 0..23, minute 0..59, second
// 0..60) but not against the month's length; nullopt when the text is not a date.
std::optional<HttpDateFields> ParseHttpDate(const QString& text);

// Beijing time (UTC+8, no daylight saving) of an HTTP date text. An unparsable
// text counts as all fields 0, which the clamping turns into 0100-01-01 00:00:00
// UTC, so 08:00:00 Beijing time. The result carries the +8 h offset, so its
// date() and time() are Beijing wall-clock time.
QDateTime DateHeaderToBeijingTime(const QString& dateText);

// The same for fields already parsed (clamped first, then 8 hours added).
QDateTime BeijingTimeFromUtcFields(const HttpDateFields& utc);

}  // namespace jxc

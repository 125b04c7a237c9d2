#pragma once
// Date-time texts with Windows-style picture patterns, the text-to-date-time
// conversion and the date-range presets of the ledger queries.
//
// Picture letters (as GetDateFormat/GetTimeFormat read them):
//   date patterns: d dd (day), M MM (month), y yy yyyy (year), 'quoted' literal text;
//   time patterns: h hh (hour 1-12 / 01-12), H HH (hour 0-23 / 00-23), m mm, s ss,
//                  t tt (AM/PM designator), 'quoted' literal text.
// Every other character, Chinese ones included, is copied unchanged. Note that
// Qt's own "hh" is a 24-hour field; these routines do not use Qt's formatter.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace jxc {

// The ledgers' time zone: Beijing time, UTC+8 all year (no daylight saving).
inline constexpr int kBeijingOffsetSeconds = 8 * 3600;

// The same instant in Beijing time: its date() and time() are Beijing's.
QDateTime InBeijingTime(const QDateTime& instant);

// The PC clock's reading, as an instant (any time spec): QDateTime's own
// unless another one was installed (tests; nullptr restores the PC clock).
using Clock = std::function<QDateTime()>;
void InstallClock(Clock clock);

// The PC clock in Beijing time, whatever the PC's own time zone: the ledgers
// are stamped in Beijing time, and a "today" of the PC's zone would miss the
// bookings just made on a PC elsewhere in the world.
QDateTime Now();

// 1 when the system locale uses the 24-hour clock, 0 for the 12-hour clock.
// On Linux the locale's short time format (LC_TIME / LANG) decides: it is a
// 12-hour clock exactly when the format carries an AM/PM marker ("AP"/"ap").
int GetLocaleHourMode();

// Formats time with the two patterns and joins the results (date text first).
// A pattern shorter than 3 bytes (GBK) is left out. An invalid time, or one
// outside the years 100..9999, gives "". A date before 1601-01-01 is refused
// by the date formatter, which then leaves its buffer of 50 blanks as the date
// text. With force24 the 12-hour letters h/hh read as H/HH.
QString FormatWithPatterns(const QDateTime& time, const QString& datePattern, const QString& timePattern, bool force24);

// The system's date-time formatter.
//   time: left out (nullopt) → Now().
//   style: 0 "yyyy年MM月dd日 hh时mm分ss秒", 1 "yyyy-MM-dd hh:mm:ss",
//          2 "yyyy/MM/dd hh/mm/ss", 3 "yyyyMMddhhmmss"; any other value → 0.
//   part: 1 date only, 2 month and day, 3 time only, 4 hour and minute,
//         5 minute and second; any other value → date and time.
//   hourMode: 1 12-hour clock, 2 24-hour clock, otherwise GetLocaleHourMode().
// No AM/PM marker is ever added.
QString FormatDateTime(const std::optional<QDateTime>& time = std::nullopt, int style = 0, int part = 0,
                       int hourMode = 0);

// Reads "2024年3月5日14时7分9秒" (trailing parts may be left out, a blank may
// follow 日 as the long style writes it) and numeric
// forms separated by "-", ".", "/", ":" or not at all ("2024-03-05 14:07:09",
// "2024.3.5", "20240305"). Full-width digits and separators count as ASCII.
// Values are not clamped: year 100..9999, a real day of the month, hour 0..23,
// minute and second 0..59, or the result is an invalid QDateTime.
QDateTime ParseDateTime(const QString& text);

// The four presets of the ledger-query pages.
enum class DatePreset { Today, Yesterday, ThisMonth, LastMonth };

struct PresetValues {
  QDateTime start;
  QDateTime end;
};

// Start and end picker values of a preset pressed at `now` (Beijing time),
// as plain values of the PC's time spec that carry now's date and time of
// day, so that a date picker shows the Beijing dates unchanged:
//   Today      now, now
//   Yesterday  now - 1 day, now - 1 day (same time of day)
//   ThisMonth  first day of the month 00:00:00, today 00:00:00
//   LastMonth  first day of the previous month 00:00:00, its last day 00:00:00
PresetValues PresetRange(DatePreset preset, const QDateTime& now);

// Display formats the presets give the pickers (only the date is a field).
inline const QString kStartPickerFormat = QStringLiteral("yyyy-MM-dd 00:00:00");
inline const QString kEndPickerFormat = QStringLiteral("yyyy-MM-dd 23:59:59");

}  // namespace jxc

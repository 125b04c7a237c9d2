#pragma once
// System-wide text rules: GBK at the borders, trimming, text-to-integer and
// the date-time text form used by the status bar and the network time.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace jxc {

// GBK conversion (Qt's GBK codec). Unmappable characters become '?'.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
// Length in GBK bytes (a Chinese character counts two).
int GbkLength(const QString& text);

// Removes ASCII blanks and the full-width blank (U+3000) at both ends; nothing else.
QString Trim(const QString& text);

// Folds full-width digits, signs and blank to ASCII, then reads leading blanks,
// an optional sign and the leading digits. No digits gives 0. Saturates at the
// 32-bit limits instead of overflowing.
int TextToInt(const QString& text);
// The same, saturating at the 64-bit limits.
qint64 TextToInt64(const QString& text);
// The whole text as one integer, after the same folding: blanks around an
// optional sign and at least one digit, nothing else ("1e3", "12abc", "1.5"
// and "" give nullopt, as does a value beyond 64 bits). For quantities the
// operator types, where reading "1e3" as 1 would book the wrong amount.
std::optional<qint64> WholeNumber(const QString& text);

// Builds a date-time from six fields, clamping each one first: year 100..9999,
// month 1..12, day 1..31 then down to the month's length, hour 0..23,
// minute and second 0..59.
QDateTime MakeClampedDateTime(int year, int month, int day, int hour, int minute, int second);

// "%d年%d月%d日" followed by "%d时%d分%d秒", "%d时%d分", "%d时" or nothing,
// depending on which of seconds, minutes and hour are non-zero.
QString DateTimeText(const QDateTime& value);

// Parses the date-time text form back ("2024年3月5日14时7分9秒", "2024年3月5日").
// Returns an invalid QDateTime when the text is not in that form.
QDateTime ParseDateTimeText(const QString& text);

}  // namespace jxc

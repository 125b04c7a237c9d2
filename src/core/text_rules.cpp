/*
 * Carries out the shared text rules: GBK encoding and length through Qt's string encoder and
 * decoder, blank trimming, two integer readers for typed text, and the Chinese date-time text with
 * its parser. Both integer readers fold full-width characters to ASCII one character at a time and
 * build the value as a negative number, so the 64-bit minimum fits. TextToInt64 stops at the first
 * non-digit and saturates, while WholeNumber refuses anything but one complete number.
 * ParseDateTimeText reads the form DateTimeText writes, including its dropped trailing time parts.
 */
#include "core/text_rules.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <limits>

namespace jxc {

QByteArray ToGbk(const QString& text) {
  QStringEncoder enc("GBK");
  return enc.encode(text);
}

QString FromGbk(const QByteArray& bytes) {
  QStringDecoder dec("GBK");
  return dec.decode(bytes);
}

// Encodes the whole text only to count its bytes: "a中" gives 1 + 2 = 3.
int GbkLength(const QString& text) { return static_cast<int>(ToGbk(text).size()); }

// Only U+0020 and U+3000 count as blanks; tabs and newlines are kept by Trim.
static bool IsBlank(QChar c) { return c == QChar(u' ') || c == QChar(0x3000); }

QString Trim(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text.at(begin))) ++begin;
  while (end > begin && IsBlank(text.at(end - 1))) --end;
  return text.mid(begin, end - begin);
}

// Full-width forms: U+FF10..FF19 digits, U+FF0B plus, U+FF0D minus, U+3000 blank.
static QChar FoldWidth(QChar c) {
  // Any other character, full-width letters and punctuation included, comes back unchanged.
  const char16_t u = c.unicode();
  if (u >= 0xFF10 && u <= 0xFF19) return QChar(char16_t(u'0' + (u - 0xFF10)));
  if (u == 0xFF0B) return QChar(u'+');
  if (u == 0xFF0D) return QChar(u'-');
  if (u == 0x3000) return QChar(u' ');
  return c;
}

qint64 TextToInt64(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && FoldWidth(text.at(i)) == QChar(u' ')) ++i;
  // Only one sign is taken: "--5" stops at the second minus and gives 0.
  bool negative = false;
  if (i < n) {
    const QChar s = FoldWidth(text.at(i));
    if (s == QChar(u'+') || s == QChar(u'-')) {
      negative = (s == QChar(u'-'));
      ++i;
    }
  }
  // Accumulate as a negative number so that the minimum is reachable.
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  qint64 value = 0;
  bool saturated = false;
  for (; i < n; ++i) {
    const QChar c = FoldWidth(text.at(i));
    if (c < QChar(u'0') || c > QChar(u'9')) break;
    const int digit = c.unicode() - u'0';
    // Once saturated, the remaining digits are still consumed but change nothing.
    if (saturated) continue;
    // value * 10 - digit would pass kMin exactly when value is below (kMin + digit) / 10; integer
    // division rounds this negative quotient toward zero, that is up, so the bound is exact.
    if (value < (kMin + digit) / 10) {
      saturated = true;
      value = kMin;
      continue;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  // A positive run that reached kMin has no positive form: "9223372036854775808" or any longer
  // digit run gives the maximum.
  if (value == kMin) return std::numeric_limits<qint64>::max();
  return -value;
}

// "3000000000" reads as 3000000000 in 64 bits and is clamped to 2147483647.
int TextToInt(const QString& text) {
  const qint64 v = TextToInt64(text);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

std::optional<qint64> WholeNumber(const QString& text) {
  qsizetype i = 0;
  qsizetype n = text.size();
  while (i < n && FoldWidth(text.at(i)) == QChar(u' ')) ++i;
  while (n > i && FoldWidth(text.at(n - 1)) == QChar(u' ')) --n;
  bool negative = false;
  if (i < n && (FoldWidth(text.at(i)) == QChar(u'+') || FoldWidth(text.at(i)) == QChar(u'-'))) {
    negative = FoldWidth(text.at(i)) == QChar(u'-');
    ++i;
  }
  // Empty text, blanks only or a lone sign gives nullopt.
  if (i == n) return std::nullopt;
  qint64 value = 0;  // accumulated negative: the minimum is reachable
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  for (; i < n; ++i) {
    const QChar c = FoldWidth(text.at(i));
    // A non-digit anywhere, such as the "e" of "1e3", refuses the whole text.
    if (c < QChar(u'0') || c > QChar(u'9')) return std::nullopt;
    const int digit = c.unicode() - u'0';
    // Unlike TextToInt64, overflow refuses the text instead of saturating.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // "+9223372036854775808" reaches kMin but has no positive 64-bit form.
  if (value == kMin) return std::nullopt;
  return -value;
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

QDateTime MakeClampedDateTime(int year, int month, int day, int hour, int minute, int second) {
  year = Clamp(year, 100, 9999);
  month = Clamp(month, 1, 12);
  day = Clamp(day, 1, 31);
  // Day 31 in February becomes 28 in 2023 and 29 in 2024.
  const int monthDays = QDate(year, month, 1).daysInMonth();
  if (day > monthDays) day = monthDays;
  return QDateTime(QDate(year, month, day), QTime(Clamp(hour, 0, 23), Clamp(minute, 0, 59), Clamp(second, 0, 59)));
}

QString DateTimeText(const QDateTime& value) {
  const QDate d = value.date();
  const QTime t = value.time();
  QString text = QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
  // Only trailing zero parts are dropped: 14:00:09 gives "14时0分9秒", 14:07:00 gives "14时7分",
  // midnight leaves only the date.
  if (t.second() != 0)
    text += QStringLiteral("%1时%2分%3秒").arg(t.hour()).arg(t.minute()).arg(t.second());
  else if (t.minute() != 0)
    text += QStringLiteral("%1时%2分").arg(t.hour()).arg(t.minute());
  else if (t.hour() != 0)
    text += QStringLiteral("%1时").arg(t.hour());
  return text;
}

QDateTime ParseDateTimeText(const QString& text) {
  // Minutes need an hour and seconds need minutes; no blank may appear anywhere in the text.
  static const QRegularExpression re(
      QStringLiteral("^(\\d+)年(\\d+)月(\\d+)日(?:(\\d+)时(?:(\\d+)分(?:(\\d+)秒)?)?)?$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return {};
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // A missing time group captures empty text whose toInt is 0, so "2024年3月5日" gives midnight.
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  // Out-of-range values such as 2月30日 or 24时 give an invalid result here instead of being clamped
  // as in MakeClampedDateTime.
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

}  // namespace jxc

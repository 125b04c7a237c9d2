/*
 * Formats and parses date-time texts in four pattern styles, and supplies the current time at a
 * fixed offset from UTC from a clock that tests can install. FormatDateTime picks a style's date
 * and time patterns by part and settles the hour mode. It hands them to FormatWithPatterns, which
 * expands each pattern through FormatDatePart and FormatTimePart. ParseDateTime reads the same
 * shapes back through DateTimeReader, which folds full-width characters to ASCII first.
 * PresetRange builds picker ranges from the current time.
 */
#include "core/date_time.h"

#include <QLocale>

#include "core/text_rules.h"

namespace jxc {
namespace {

// An empty clock, the default, makes Now read the system's UTC time.
Clock& InstalledClock() {
  static Clock clock;
  return clock;
}

// Pads to two digits with a leading zero: 5 gives "05", and 123 stays "123".
QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Length of the run of `c` starting at i.
qsizetype RunLength(const QString& pattern, qsizetype i) {
  const QChar c = pattern.at(i);
  qsizetype n = 1;
  while (i + n < pattern.size() && pattern.at(i + n) == c) ++n;
  return n;
}

// A quoted literal starting at i (the opening quote); '' inside it is one quote.
// Appends the text and returns the index after the closing quote.
qsizetype CopyQuoted(const QString& pattern, qsizetype i, QString& out) {
  // An unclosed quote copies the rest of the pattern and returns the pattern's size.
  ++i;
  while (i < pattern.size()) {
    if (pattern.at(i) == QLatin1Char('\'')) {
      if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
        out += QLatin1Char('\'');
        i += 2;
        continue;
      }
      return i + 1;
    }
    out += pattern.at(i++);
  }
  return i;
}

// Each run of d, M or y is replaced by that date field, and the run's length chooses the form.
// Quoted text is copied without its quotes, and other characters pass as they are. For 2024-03-05,
// "yyyy年MM月dd日 " gives "2024年03月05日 "; day and month names come from the system locale.
QString FormatDatePart(const QDate& date, const QString& pattern) {
  const QLocale locale = QLocale::system();
  QString out;
  qsizetype i = 0;
  while (i < pattern.size()) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('\'')) {
      i = CopyQuoted(pattern, i, out);
      continue;
    }
    if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y')) {
      out += c;
      ++i;
      continue;
    }
    const qsizetype n = RunLength(pattern, i);
    i += n;
    if (c == QLatin1Char('d')) {
      if (n == 1)
        out += QString::number(date.day());
      else if (n == 2)
        out += TwoDigits(date.day());
      else
        out += locale.dayName(date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    } else if (c == QLatin1Char('M')) {
      if (n == 1)
        out += QString::number(date.month());
      else if (n == 2)
        out += TwoDigits(date.month());
      else
        out += locale.monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    } else {
      // A run of one or two y gives the year modulo 100; a longer run gives at least four digits
      // with zero padding.
      if (n == 1)
        out += QString::number(date.year() % 100);
      else if (n == 2)
        out += TwoDigits(date.year() % 100);
      else
        out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    }
  }
  return out;
}

QString FormatTimePart(const QTime& time, const QString& pattern, bool force24) {
  const QLocale locale = QLocale::system();
  QString out;
  qsizetype i = 0;
  while (i < pattern.size()) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('\'')) {
      i = CopyQuoted(pattern, i, out);
      continue;
    }
    if (c != QLatin1Char('h') && c != QLatin1Char('H') && c != QLatin1Char('m') && c != QLatin1Char('s') &&
        c != QLatin1Char('t')) {
      out += c;
      ++i;
      continue;
    }
    // Here h is the 12-hour clock unless force24 is set, and H is always the 24-hour clock; a run
    // longer than one is zero-padded. For 13:05, "h:mm" gives "1:05" and "HH:mm" gives "13:05".
    const qsizetype n = RunLength(pattern, i);
    i += n;
    int value = 0;
    // A single t writes only the first character of the locale's AM or PM text.
    if (c == QLatin1Char('t')) {
      const QString marker = time.hour() < 12 ? locale.amText() : locale.pmText();
      out += n == 1 ? marker.left(1) : marker;
      continue;
    }
    if (c == QLatin1Char('h') && !force24) {
      value = time.hour() % 12;
      // Hours 0 and 12 both show as 12 on the 12-hour clock.
      if (value == 0) value = 12;
    } else if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
      value = time.hour();
    } else if (c == QLatin1Char('m')) {
      value = time.minute();
    } else {
      value = time.second();
    }
    out += n == 1 ? QString::number(value) : TwoDigits(value);
  }
  return out;
}

// The formatters write into a buffer of 50 blanks; a text that does not fit
// (terminating zero included) or a refused value leaves the blanks.
constexpr int kFormatBufferSize = 50;
QString BlankBuffer() { return QString(kFormatBufferSize, QLatin1Char(' ')); }

// Dates before this one leave the date part blank.
const QDate kFirstFormattableDate(1601, 1, 1);

// Full-width digits and separators read as their ASCII forms.
QChar FoldParsed(QChar c) {
  const char16_t u = c.unicode();
  // Full-width digits U+FF10 to U+FF19 map in order, so U+FF13 becomes '3'.
  if (u >= 0xFF10 && u <= 0xFF19) return QChar(char16_t(u'0' + (u - 0xFF10)));
  switch (u) {
    case 0xFF0D:
      return QLatin1Char('-');
    case 0xFF0E:
      return QLatin1Char('.');
    case 0xFF0F:
      return QLatin1Char('/');
    case 0xFF1A:
      return QLatin1Char(':');
    case 0x3000:
      return QLatin1Char(' ');
    default:
      return c;
  }
}

class DateTimeReader {
 public:
  explicit DateTimeReader(const QString& text) {
    text_.reserve(text.size());
    for (QChar c : text) text_ += FoldParsed(c);
  }
  // Up to maxDigits decimal digits; none reads as 0.
  int Number(int maxDigits) {
    int value = 0;
    // Only ASCII digits count, so other digits that isDigit accepts end the number. Stopping after
    // maxDigits lets "20240305" split into 2024, 03 and 05.
    for (int k = 0; k < maxDigits && pos_ < text_.size() && text_.at(pos_).isDigit() && text_.at(pos_).unicode() < 0x80;
         ++k)
      value = value * 10 + (text_.at(pos_++).unicode() - u'0');
    return value;
  }
  // Skips one character when it is the unit mark, a separator or (when allowed) a blank.
  // Returns the character skipped (a null QChar when none).
  QChar Skip(QChar unit, bool blankToo = false) {
    if (pos_ >= text_.size()) return {};
    const QChar c = text_.at(pos_);
    if (c == unit || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char(':') ||
        (blankToo && c == QLatin1Char(' '))) {
      ++pos_;
      return c;
    }
    return {};
  }
  QString Rest() const { return text_.mid(pos_); }

 private:
  QString text_;
  qsizetype pos_ = 0;
};

struct StylePatterns {
  const char16_t* fullDate;
  const char16_t* fullTime;
  const char16_t* monthDay;
  const char16_t* hourMinute;
  const char16_t* minuteSecond;
};

// Indexed by style: 0 uses Chinese unit marks, 1 dashes and colons, 2 slashes, 3 no separators.
// The date patterns of styles 0 to 2 end in a blank that sets the time apart.
constexpr StylePatterns kStyles[4] = {
    {u"yyyy年MM月dd日 ", u"hh时mm分ss秒", u"MM月dd日", u"hh时mm分", u"mm分ss秒"},
    {u"yyyy-MM-dd ", u"hh:mm:ss", u"MM-dd", u"hh:mm", u"mm:ss"},
    {u"yyyy/MM/dd ", u"hh/mm/ss", u"MM/dd", u"hh/mm", u"mm/ss"},
    {u"yyyyMMdd", u"hhmmss", u"MMdd", u"hhmm", u"mmss"},
};

}  // namespace

QDateTime InBeijingTime(const QDateTime& instant) { return instant.toOffsetFromUtc(kBeijingOffsetSeconds); }

QDateTime Now() {
  const Clock& clock = InstalledClock();
  return InBeijingTime(clock ? clock() : QDateTime::currentDateTimeUtc());
}

void InstallClock(Clock clock) { InstalledClock() = std::move(clock); }

// Returns 0 when the short time format holds an unquoted a or A (an AM/PM marker), otherwise 1;
// quoted text is skipped.
int GetLocaleHourMode() {
  const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
  bool quoted = false;
  for (QChar c : format) {
    if (c == QLatin1Char('\''))
      quoted = !quoted;
    else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
      return 0;
  }
  return 1;
}

QString FormatWithPatterns(const QDateTime& time, const QString& datePattern, const QString& timePattern,
                           bool force24) {
  // The range of an automation date value: anything else cannot be converted.
  if (!time.isValid() || time.date().year() < 100 || time.date().year() > 9999) return QString();
  QString dateText;
  // A pattern shorter than 3 by GbkLength gives no part at all; a longer one gives either its text
  // or 50 blanks.
  if (GbkLength(datePattern) >= 3) {
    dateText = BlankBuffer();
    if (time.date() >= kFirstFormattableDate) {
      const QString formatted = FormatDatePart(time.date(), datePattern);
      // A formatted text of 50 or more by GbkLength keeps the blanks, which leaves room for the
      // terminating zero.
      if (GbkLength(formatted) < kFormatBufferSize) dateText = formatted;
    }
  }
  QString timeText;
  if (GbkLength(timePattern) >= 3) {
    timeText = BlankBuffer();
    const QString formatted = FormatTimePart(time.time(), timePattern, force24);
    if (GbkLength(formatted) < kFormatBufferSize) timeText = formatted;
  }
  return dateText + timeText;
}

QString FormatDateTime(const std::optional<QDateTime>& time, int style, int part, int hourMode) {
  const QDateTime value = time ? *time : Now();
  if (style < 0 || style > 3) style = 0;
  const StylePatterns& p = kStyles[style];
  // Parts 1 and 2 give a date only, 3 to 5 a time only, and any other value both. Part 2 shortens
  // the date to month and day; parts 4 and 5 shorten the time to hour-minute and minute-second.
  QString datePattern = (part == 3 || part == 4 || part == 5) ? QString() : QString::fromUtf16(p.fullDate);
  QString timePattern = (part == 1 || part == 2) ? QString() : QString::fromUtf16(p.fullTime);
  switch (part) {
    case 1:
      datePattern = Trim(datePattern);
      break;
    case 2:
      datePattern = QString::fromUtf16(p.monthDay);
      break;
    case 4:
      timePattern = QString::fromUtf16(p.hourMinute);
      break;
    case 5:
      timePattern = QString::fromUtf16(p.minuteSecond);
      break;
    default:
      break;
  }
  // hourMode 2 forces 24 hours, 1 forces 12, and anything else follows the locale. The 24-hour
  // case turns hh into HH, so force24 stays false. In 12-hour mode, 14:30 with style 1 and part 4
  // gives "02:30".
  const bool use24 = (hourMode == 1 || hourMode == 2) ? hourMode == 2 : GetLocaleHourMode() == 1;
  if (use24) timePattern.replace(QStringLiteral("hh"), QStringLiteral("HH"));
  return FormatWithPatterns(value, datePattern, timePattern, false);
}

QDateTime ParseDateTime(const QString& text) {
  DateTimeReader r(text);
  const int year = r.Number(4);
  r.Skip(u'年');
  const int month = r.Number(2);
  r.Skip(u'月');
  const int day = r.Number(2);
  // The day may be followed by 日, a blank, both (as the long style writes it) or a separator.
  if (r.Skip(u'日', true) == u'日') r.Skip(u' ', true);
  // Fields that are absent read as 0. For "2024-03-05 14:30", the blank after the day is skipped
  // as a separator, not as 日, so no second skip follows; the missing seconds read as 0.
  const int hour = r.Number(2);
  r.Skip(u'时');
  const int minute = r.Number(2);
  r.Skip(u'分');
  const int second = r.Number(2);
  const QString rest = r.Rest();
  // Anything left over except a closing 秒 makes the text invalid.
  if (!rest.isEmpty() && rest != QStringLiteral("秒")) return {};
  if (year < 100 || year > 9999 || month < 1 || month > 12) return {};
  // Built on day 1, which every month has, to get the month's length before the day is checked;
  // 2023-02-29 fails here.
  const QDate date(year, month, 1);
  if (day < 1 || day > date.daysInMonth()) return {};
  if (hour > 23 || minute > 59 || second > 59) return {};
  // The result carries no zone, so it is in the PC's local time.
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

PresetValues PresetRange(DatePreset preset, const QDateTime& beijingNow) {
  const QTime midnight(0, 0, 0);
  // A picker converts a value of another time spec into its own (the PC's
  // zone) and would show that zone's date.
  const QDateTime now(beijingNow.date(), beijingNow.time());
  switch (preset) {
    case DatePreset::Today:
      return {now, now};
    case DatePreset::Yesterday:
      return {now.addDays(-1), now.addDays(-1)};
    case DatePreset::ThisMonth:
      // Runs from the month's first day at midnight to today at midnight: on 2024-03-15 this is
      // 2024-03-01 00:00 to 2024-03-15 00:00.
      return {QDateTime(now.date().addDays(1 - now.date().day()), midnight), QDateTime(now.date(), midnight)};
    case DatePreset::LastMonth: {
      // Built from its text, as the month's first day is everywhere else.
      const QDateTime first = ParseDateTime(QStringLiteral("%1-%2-01").arg(now.date().year()).arg(now.date().month()));
      // For March 2024 the text is "2024-3-01", read as 1 March. One month back gives 1 February
      // and one day back gives 29 February, both at midnight.
      return {first.addMonths(-1), first.addDays(-1)};
    }
  }
  // Reached only for a value outside the listed presets.
  return {now, now};
}

}  // namespace jxc

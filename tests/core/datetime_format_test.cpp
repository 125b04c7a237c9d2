// Date-time texts: the style/part/hour-mode table, the picture letters, the
// invalid-value behaviour, text-to-date-time conversion and the presets.
#include <gtest/gtest.h>

#include "core/date_time.h"
#include "support/pc_time_zone.h"

namespace jxc {
namespace {

// Hour 14 reads as 02 on a 12-hour clock, and the one-digit minute and second show the zero
// padding in every style.
const QDateTime kAfternoon(QDate(2024, 3, 5), QTime(14, 7, 9));

// The three numbers go to FormatDateTime unchanged; expected is UTF-8 text, since the Chinese
// styles write characters beyond ASCII.
struct FormatCase {
  int style, part, hourMode;
  const char* expected;
};

// By the table, style 0 writes Chinese units, 1 dashes and colons, 2 slashes and 3 digits only.
// Parts 0 to 5 are date and time, date, month-day, time, hour-minute and minute-second. Hour mode
// 1 is the 12-hour clock and 2 the 24-hour one. A style outside 0 to 3 formats as style 0, and a
// part outside 0 to 5 as part 0.
TEST(DateTimeFormat, StylesPartsAndHourModes) {
  const FormatCase cases[] = {
      {1, 0, 2, "2024-03-05 14:07:09"},
      {1, 0, 1, "2024-03-05 02:07:09"},  // 12-hour clock, no AM/PM marker
      {0, 0, 2, "2024年03月05日 14时07分09秒"},
      {2, 0, 2, "2024/03/05 14/07/09"},
      {3, 0, 2, "20240305140709"},
      {1, 1, 2, "2024-03-05"},
      {1, 2, 2, "03-05"},
      {1, 3, 2, "14:07:09"},
      {1, 4, 2, "14:07"},
      {1, 5, 2, "07:09"},
      {1, 4, 1, "02:07"},
      {0, 1, 2, "2024年03月05日"},
      {0, 2, 2, "03月05日"},
      {0, 4, 2, "14时07分"},
      {0, 5, 2, "07分09秒"},
      {2, 2, 2, "03/05"},
      {3, 1, 2, "20240305"},
      {3, 3, 2, "140709"},
      {3, 5, 2, "0709"},
      {7, 0, 2, "2024年03月05日 14时07分09秒"},  // unknown style reads as 0
      {-1, 0, 2, "2024年03月05日 14时07分09秒"},
      {1, 9, 2, "2024-03-05 14:07:09"},  // unknown part reads as date and time
  };
  // QString::fromUtf8 is needed because the expected texts are byte strings holding Chinese
  // characters.
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatDateTime(kAfternoon, c.style, c.part, c.hourMode), QString::fromUtf8(c.expected))
        << "style " << c.style << " part " << c.part << " hourMode " << c.hourMode;
  }
}

// On the 12-hour clock hours 0 and 12 both read as 12, so 00:30 gives 12:30:00, while hour mode 2
// keeps 00.
TEST(DateTimeFormat, TwelveHourClockAroundMidnightAndNoon) {
  EXPECT_EQ(FormatDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 30, 0)), 1, 3, 1), "12:30:00");
  EXPECT_EQ(FormatDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0, 5)), 1, 3, 1), "12:00:05");
  EXPECT_EQ(FormatDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 30, 0)), 1, 3, 2), "00:30:00");
}

// The locale reports 0 or 1. Modes 0, 3 and -4 must each format like the explicit mode chosen from
// that report: 2 when it reports 1, otherwise 1.
TEST(DateTimeFormat, HourModeZeroFollowsTheLocale) {
  const int mode = GetLocaleHourMode();
  ASSERT_TRUE(mode == 0 || mode == 1);
  const int forced = mode == 1 ? 2 : 1;
  for (int other : {0, 3, -4})
    EXPECT_EQ(FormatDateTime(kAfternoon, 1, 0, other), FormatDateTime(kAfternoon, 1, 0, forced));
}

// The installed clock answers 15:59:58 UTC on 31 December 2023; eight hours on, that is 23:59:58
// the same day, which is what a left-out value formats. With no arguments at all, FormatDateTime
// matches Now in style 0, part 0, hour mode 0. InstallClock(nullptr) brings back the PC clock, and
// the year check only shows that it did.
TEST(DateTimeFormat, LeftOutTimeReadsTheInstalledClockInBeijingTime) {
  InstallClock([] { return QDateTime(QDate(2023, 12, 31), QTime(15, 59, 58), Qt::UTC); });
  EXPECT_EQ(FormatDateTime(std::nullopt, 1, 0, 2), "2023-12-31 23:59:58");
  EXPECT_EQ(FormatDateTime(), FormatDateTime(Now(), 0, 0, 0));
  InstallClock(nullptr);
  EXPECT_GE(Now().date().year(), 2024);
}

// The ledgers are stamped in Beijing time; "now" and the presets must be
// Beijing's whatever zone the PC is set to.
TEST(DateTimeFormat, NowIsBeijingTimeWhateverThePcZone) {
  // 20:30 UTC on the last day of February is 04:30 on 1 March in Beijing;
  // 13:00 UTC is 21:00 the same day in Beijing but already the next day east of it.
  const struct {
    QDateTime instant;
    QDateTime beijing;
  } instants[] = {
      {QDateTime(QDate(2024, 2, 29), QTime(20, 30), Qt::UTC), QDateTime(QDate(2024, 3, 1), QTime(4, 30))},
      {QDateTime(QDate(2024, 3, 1), QTime(13, 0), Qt::UTC), QDateTime(QDate(2024, 3, 1), QTime(21, 0))},
  };
  // Each PcTimeZone switches the process zone for its scope. The January offset check confirms the
  // switch took effect before any instant is read.
  for (const test::PcZone& zone : test::kPcZones) {
    SCOPED_TRACE(zone.name);
    test::PcTimeZone pc(zone.name);
    ASSERT_EQ(test::PcTimeZone::JanuaryOffsetSeconds(), zone.januaryOffsetHours * 3600);
    for (const auto& at : instants) {
      // What the PC clock reads: the instant in the PC's own zone.
      InstallClock([&] { return at.instant.toLocalTime(); });
      const QDateTime now = Now();
      EXPECT_EQ(now.date(), at.beijing.date());
      EXPECT_EQ(now.time(), at.beijing.time());
      // The presets' values keep the Beijing dates when a picker takes them.
      EXPECT_EQ(PresetRange(DatePreset::Today, now).start.toLocalTime().date(), at.beijing.date());
      const PresetValues month = PresetRange(DatePreset::ThisMonth, now);
      // Both instants fall on 1 March in Beijing, so this month runs from 1 March to 1 March.
      EXPECT_EQ(month.start.toLocalTime().date(), QDate(2024, 3, 1));
      EXPECT_EQ(month.end.toLocalTime().date(), QDate(2024, 3, 1));
    }
    // The PC's own clock.
    InstallClock(nullptr);
    // Both readings are treated as UTC, so only their wall times are compared, within two seconds.
    const QDateTime beijing = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
    const QDateTime now = Now();
    EXPECT_LE(std::abs(QDateTime(now.date(), now.time(), Qt::UTC).secsTo(beijing)), 2)
        << now.toString(Qt::ISODate).toStdString();
  }
}

// Single letters are not padded, so 08:04:03 gives 8:4:3 and yy gives 24. The date and time
// patterns are joined with no separator, which yields 5/3/248:4:3. Quoted text is copied
// literally. hh is the 12-hour hour and HH the 24-hour one, and the last argument set to true
// makes hh read 14.
TEST(DateTimeFormat, PictureLetters) {
  const QDateTime morning(QDate(2024, 3, 5), QTime(8, 4, 3));
  EXPECT_EQ(FormatWithPatterns(morning, "d/M/yy", "h:m:s", false), "5/3/248:4:3");
  // A one-letter pattern is under three bytes, so the date part is dropped and nothing else is
  // written.
  EXPECT_EQ(FormatWithPatterns(morning, "y", "", false), "");  // under 3 bytes: left out
  EXPECT_EQ(FormatWithPatterns(morning, "'yyyy'=yyyy", "", false), "yyyy=2024");
  EXPECT_EQ(FormatWithPatterns(morning, "", "'hh'hh", false), "hh08");
  EXPECT_EQ(FormatWithPatterns(kAfternoon, "", "hh HH", false), "02 14");
  EXPECT_EQ(FormatWithPatterns(kAfternoon, "", "hh:mm", true), "14:07");
  // Date letters mean nothing in a time pattern and the other way round.
  EXPECT_EQ(FormatWithPatterns(kAfternoon, "yyyy hh", "HH dd", false), "2024 hh14 dd");
  // The bytes of 年度 pass through unchanged after the year.
  EXPECT_EQ(FormatWithPatterns(kAfternoon, "yyyy年度", "", false), "2024年度");
}

// An invalid value gives the empty text, as do years 10000 and 99.
TEST(DateTimeFormat, InvalidAndOutOfRangeValues) {
  EXPECT_EQ(FormatDateTime(QDateTime(), 1, 0, 2), "");
  EXPECT_EQ(FormatWithPatterns(QDateTime(), "yyyy-MM-dd", "HH:mm:ss", false), "");
  EXPECT_EQ(FormatDateTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0)), 1, 0, 2), "");
  EXPECT_EQ(FormatDateTime(QDateTime(QDate(99, 12, 31), QTime(0, 0)), 1, 0, 2), "");
  // The date formatter refuses dates before 1601 and leaves its blank buffer.
  const QDateTime fallback(QDate(100, 1, 1), QTime(8, 0, 0));
  // The date part becomes 50 spaces, and the time is still formatted after them.
  EXPECT_EQ(FormatDateTime(fallback, 1, 0, 2), QString(50, QLatin1Char(' ')) + "08:00:00");
  // 1601-01-01 is still accepted, the first day the date formatter takes.
  EXPECT_EQ(FormatDateTime(QDateTime(QDate(1601, 1, 1), QTime(0, 0)), 1, 1, 2), "1601-01-01");
}

struct ParseCase {
  const char* text;
  // A default QDateTime is invalid and marks a text that must be refused.
  QDateTime expected;  // invalid: the conversion fails
};

// Accepted forms include Chinese units with the trailing units from the hour on optional, the
// separators dash, slash and dot, 8 or 14 compact digits, and full-width digits and punctuation.
// One space between date and time is accepted and two are refused. Year 100 is accepted in Chinese
// units, but 99-1-1 is refused. In the leap cases, 2000-02-29 is accepted and 1900-02-29 refused.
// Hour 24, minute 60, second 60 and trailing text are all refused.
TEST(DateTimeParse, AcceptedAndRefusedTexts) {
  const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
  };
  const ParseCase cases[] = {
      {"2024年3月5日14时", at(2024, 3, 5, 14)},
      {"2024年3月5日14时7分9秒", at(2024, 3, 5, 14, 7, 9)},
      {"2024年3月5日", at(2024, 3, 5)},
      {"2024-3-01", at(2024, 3, 1)},
      {"100年1月1日8时", at(100, 1, 1, 8)},
      {"2024-03-05 14:07:09", at(2024, 3, 5, 14, 7, 9)},
      {"2024/3/5 8:05", at(2024, 3, 5, 8, 5)},
      {"2024.3.5", at(2024, 3, 5)},
      {"20240305", at(2024, 3, 5)},
      {"20240305140709", at(2024, 3, 5, 14, 7, 9)},
      {"２０２４－０３－０５　１４：０７", at(2024, 3, 5, 14, 7)},
      {"2024-02-29", at(2024, 2, 29)},
      {"2000-02-29", at(2000, 2, 29)},
      {"2024-2-30", {}},
      {"2023-02-29", {}},
      {"1900-02-29", {}},
      {"2024-13-01", {}},
      {"2024-00-10", {}},
      {"2024-03-00", {}},
      {"2024-03-05 24:00:00", {}},
      {"2024-03-05 14:60", {}},
      {"2024-03-05 14:07:60", {}},
      {"99-1-1", {}},
      {"2024-03-05 14:07:09x", {}},
      {"2024年3月5日 14时", at(2024, 3, 5, 14)},
      {"2024-03-05  14:07", {}},
      {"2024年3月", {}},
      {"", {}},
      {"abc", {}},
  };
  for (const ParseCase& c : cases) {
    const QDateTime got = ParseDateTime(QString::fromUtf8(c.text));
    // Validity is checked first, so a refused text needs no value comparison.
    EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.text;
    if (c.expected.isValid()) {
      EXPECT_EQ(got, c.expected) << c.text;
    }
  }
}

// Each style in full date and time on the 24-hour clock must read back to the same value.
TEST(DateTimeParse, ReadsBackWhatTheFormatterWrites) {
  for (int style : {0, 1, 2, 3}) EXPECT_EQ(ParseDateTime(FormatDateTime(kAfternoon, style, 0, 2)), kAfternoon) << style;
}

struct PresetCase {
  DatePreset preset;
  QDateTime now;
  QDateTime start, end;
};

// Today keeps now as it is, and Yesterday moves back one day with the time kept, across month and
// year ends. ThisMonth runs from midnight on the 1st to midnight today. LastMonth runs from
// midnight on the 1st to midnight on the last day, so February ends on the 29th in 2024 and the
// 28th in 2023.
TEST(DatePresets, ValueTable) {
  const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
  };
  const PresetCase cases[] = {
      {DatePreset::Today, at(2024, 3, 5, 14, 7, 9), at(2024, 3, 5, 14, 7, 9), at(2024, 3, 5, 14, 7, 9)},
      {DatePreset::Yesterday, at(2024, 3, 5, 14, 7, 9), at(2024, 3, 4, 14, 7, 9), at(2024, 3, 4, 14, 7, 9)},
      {DatePreset::Yesterday, at(2024, 3, 1, 9), at(2024, 2, 29, 9), at(2024, 2, 29, 9)},
      {DatePreset::Yesterday, at(2024, 1, 1, 0, 0, 1), at(2023, 12, 31, 0, 0, 1), at(2023, 12, 31, 0, 0, 1)},
      {DatePreset::ThisMonth, at(2024, 3, 5, 14, 7, 9), at(2024, 3, 1), at(2024, 3, 5)},
      {DatePreset::ThisMonth, at(2024, 3, 1, 23, 59, 59), at(2024, 3, 1), at(2024, 3, 1)},
      {DatePreset::ThisMonth, at(2024, 12, 31, 12), at(2024, 12, 1), at(2024, 12, 31)},
      {DatePreset::LastMonth, at(2024, 1, 15, 10), at(2023, 12, 1), at(2023, 12, 31)},
      {DatePreset::LastMonth, at(2024, 1, 1), at(2023, 12, 1), at(2023, 12, 31)},
      {DatePreset::LastMonth, at(2024, 3, 31, 18), at(2024, 2, 1), at(2024, 2, 29)},
      {DatePreset::LastMonth, at(2023, 3, 31, 18), at(2023, 2, 1), at(2023, 2, 28)},
      {DatePreset::LastMonth, at(2024, 11, 30), at(2024, 10, 1), at(2024, 10, 31)},
  };
  for (const PresetCase& c : cases) {
    const PresetValues v = PresetRange(c.preset, c.now);
    // The preset is cast to int so the failure message can print it.
    EXPECT_EQ(v.start, c.start) << int(c.preset) << " " << c.now.toString().toStdString();
    EXPECT_EQ(v.end, c.end) << int(c.preset) << " " << c.now.toString().toStdString();
  }
}

}  // namespace
}  // namespace jxc

// The system-wide text rules: GBK borders, trimming, text-to-integer, the
// clamped date-time construction and the date-time text form.
#include <gtest/gtest.h>

#include <QDateTime>
#include <limits>

#include "core/text_rules.h"

namespace jxc {
namespace {

// U decodes UTF-8 literals explicitly, so the Chinese and full-width test text reaches QString
// intact.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// GbkLength counts encoded bytes, not characters: in "中a" the Chinese character takes 2 bytes and
// the letter 1, giving 3. An empty QString gives 0.
TEST(GbkTest, ConvertsAtTheBorderAndCountsBytes) {
  EXPECT_EQ(ToGbk(U("中")), QByteArray("\xD6\xD0"));
  EXPECT_EQ(ToGbk(U("\u3000")), QByteArray("\xA1\xA1"));  // the full-width blank
  EXPECT_EQ(FromGbk(QByteArray("\xB1\xB1\xBE\xA9")), U("北京"));
  // A round trip through GBK of mixed ASCII, full-width blank and Chinese text must come back
  // unchanged.
  EXPECT_EQ(FromGbk(ToGbk(U("库房 A-1　选择框1选择"))), U("库房 A-1　选择框1选择"));
  EXPECT_EQ(GbkLength(U("中a")), 3);
  EXPECT_EQ(GbkLength(QString()), 0);
  // A character GBK cannot hold becomes '?'.
  EXPECT_EQ(ToGbk(U("a😀b")), QByteArray("a?b"));
}

// Only U+0020 and the full-width U+3000 count as blanks, and only at the ends. Inner blanks, tabs,
// newlines and U+00A0 all stay.
TEST(TrimTest, RemovesAsciiAndFullWidthBlanksAtBothEndsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"  a  ", "a"},
      {"\u3000a\u3000", "a"},
      {" \u3000 a b \u3000 ", "a b"},
      {"a\u3000b", "a\u3000b"},
      {"\ta\t", "\ta\t"},  // tabs are not blanks here
      {"a\n", "a\n"},
      {" 真", "真"},
      {"\u00A0a", "\u00A0a"},  // no-break space is not a blank either
  };
  // The input is streamed with each failure so a failing row of the table can be told apart.
  for (const Case& c : cases) EXPECT_EQ(Trim(U(c.in)).toStdString(), c.out) << "input [" << c.in << "]";
}

// Full-width characters are folded to ASCII first. Then leading blanks are skipped, one sign is
// taken only if a digit follows it directly, and digits are read up to the first non-digit. "1 2"
// gives 1 because the blank ends the digits. "- 1" and "+-1" give 0 because no digit follows the
// sign.
TEST(TextToIntTest, FoldsFullWidthThenReadsSignAndLeadingDigits) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* in;
    int out;
  };
  const Case cases[] = {
      {"12", 12},
      {"  12", 12},
      {"+7", 7},
      {"-12", -12},
      {"007", 7},
      {"12abc", 12},
      {"1 2", 1},
      {"12.9", 12},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"+-1", 0},
      {"- 1", 0},
      // Full-width digits, signs and blank fold to ASCII first.
      {"１２", 12},
      {"\u3000\u3000３４", 34},
      {"－１２", -12},
      {"＋５", 5},
      {"1２3", 123},
      {"　－　1", 0},
      // Saturation instead of overflow.
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {"99999999999999999999999999999999999999", kMax},
      {"-99999999999999999999999999999999999999", kMin},
      {"１２３４５６７８９０１２３４５６７８９０", kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(U(c.in)), c.out) << "input [" << c.in << "]";
}

// TextToInt64 follows the same reading as TextToInt but saturates at the qint64 limits. 9000000000
// passes through because it fits in 64 bits.
TEST(TextToIntTest, SixtyFourBitVariantSaturatesAtItsOwnLimits) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  struct Case {
    const char* in;
    qint64 out;
  };
  const Case cases[] = {
      {"9000000000", 9000000000LL},   {"9223372036854775807", kMax},  {"9223372036854775808", kMax},
      {"-9223372036854775808", kMin}, {"-9223372036854775809", kMin}, {"123456789012345678901234567890", kMax},
  };
  // The check after this loop feeds 1 << 20 = 1048576 nines to TextToInt. Saturation has to cap
  // the value while the digits are read, or the accumulation would overflow.
  for (const Case& c : cases) EXPECT_EQ(TextToInt64(U(c.in)), c.out) << "input [" << c.in << "]";
  // A very long run of digits neither overflows nor takes long.
  EXPECT_EQ(TextToInt(QString(1 << 20, QLatin1Char('9'))), std::numeric_limits<int>::max());
}

// Date parts carry no leading zeros. The time part runs down to the last non-zero field: 14:07:00
// writes hours and minutes, midnight writes nothing, and 00:00:09 still writes 0时0分 before the
// seconds.
TEST(DateTimeTextTest, TimePartDependsOnWhichFieldsAreNonZero) {
  struct Case {
    const char* iso;
    const char* text;
  };
  const Case cases[] = {
      {"2024-03-05 14:07:09", "2024年3月5日14时7分9秒"}, {"2024-03-05 14:07:00", "2024年3月5日14时7分"},
      {"2024-03-05 14:00:00", "2024年3月5日14时"},       {"2024-03-05 00:00:00", "2024年3月5日"},
      {"2024-03-05 00:07:00", "2024年3月5日0时7分"},     {"2024-03-05 00:00:09", "2024年3月5日0时0分9秒"},
      {"2024-01-01 01:30:00", "2024年1月1日1时30分"},    {"2024-12-31 23:59:59", "2024年12月31日23时59分59秒"},
      {"0100-01-01 08:00:00", "100年1月1日8时"},
  };
  for (const Case& c : cases) {
    // An explicit format string makes the expected QDateTime independent of locale.
    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(c.iso), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(dt.isValid()) << c.iso;
    EXPECT_EQ(DateTimeText(dt).toStdString(), c.text);
    // And back.
    EXPECT_EQ(ParseDateTimeText(U(c.text)), dt) << c.text;
  }
}

// Parsing accepts only what DateTimeText writes. The dash form, a missing day, an impossible date
// or hour, extra text at either end, and minutes without an hour all give an invalid QDateTime.
TEST(DateTimeTextTest, ParsingRefusesOtherForms) {
  for (const char* text : {"", "2024-03-05 14:07:09", "2024年3月", "2024年2月30日", "2024年3月5日25时",
                           "2024年3月5日14时7分9秒x", "x2024年3月5日", "2024年3月5日7分"}) {
    EXPECT_FALSE(ParseDateTimeText(U(text)).isValid()) << text;
  }
}

// Year is clamped to 100..9999, month to 1..12, and hours, minutes and seconds to their ranges.
// Day is clamped to the month's length under the Gregorian leap rule. So 2023-02-31 becomes the
// 28th, and 2024-04-31 becomes the 30th.
TEST(MakeClampedDateTimeTest, ClampsEachFieldFirst) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* iso;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, "0100-01-01 00:00:00"},  // the zero record of a failed parse
      {2024, 3, 5, 14, 7, 9, "2024-03-05 14:07:09"},   {2023, 2, 31, 0, 0, 0, "2023-02-28 00:00:00"},
      {2024, 2, 30, 0, 0, 0, "2024-02-29 00:00:00"},  // divisible by 4
      {1900, 2, 29, 0, 0, 0, "1900-02-28 00:00:00"},  // by 100 but not 400
      {2000, 2, 30, 0, 0, 0, "2000-02-29 00:00:00"},  // by 400
      {2024, 4, 31, 0, 0, 0, "2024-04-30 00:00:00"},   {10000, 13, 32, 24, 60, 60, "9999-12-31 23:59:59"},
      {-5, -1, -1, -1, -1, -1, "0100-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    const QDateTime dt = MakeClampedDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
    // ASSERT stops the case before an invalid value is formatted and compared.
    ASSERT_TRUE(dt.isValid()) << c.iso;
    EXPECT_EQ(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(), c.iso);
  }
}

}  // namespace
}  // namespace jxc

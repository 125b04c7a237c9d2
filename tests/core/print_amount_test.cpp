// Capital-numeral money text and two-decimal figures of the subtotal lines.
#include <gtest/gtest.h>

#include "print/chinese_amount.h"

namespace jxc {
namespace {

// An input text and the capital-numeral money text it must become.
struct AmountCase {
  const char* number;
  const char* capitals;
};

TEST(PrintAmount, ChineseAmountTable) {
  // A run of zeros inside a figure is read as one 零 (101 → 壹佰零壹元整). 整 closes every amount with no
  // 分 figure. Rounding to the fen comes before the words, so 99.995 reads as 100.00.
  const AmountCase cases[] = {
      {"0", "零元整"},
      {"0.5", "伍角整"},
      {"0.05", "伍分"},
      {"10", "壹拾元整"},
      {"101", "壹佰零壹元整"},
      {"1000.05", "壹仟元零伍分"},
      {"1409.50", "壹仟肆佰零玖元伍角整"},
      {"6007.14", "陆仟零柒元壹角肆分"},
      {"10000", "壹万元整"},
      {"100010", "壹拾万零壹拾元整"},
      {"203000", "贰拾万零叁仟元整"},
      {"100000000", "壹亿元整"},
      {"100010000", "壹亿零壹万元整"},
      {"100000001", "壹亿零壹元整"},
      {"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
      {"1000000000000", "壹万亿元整"},
      {"10000000000000000", "壹亿亿元整"},
      {"-12.5", "负壹拾贰元伍角整"},
      {"-0.001", "零元整"},            // rounds to zero: no sign
      {"0.125", "壹角叁分"},           // half up
      {"99.995", "壹佰元整"},          // carry into the whole part
      {"１２．３", "壹拾贰元叁角整"},  // full-width forms
      {"abc", "零元整"},
      {"  7.1x", "柒元壹角整"},
  };
  // Each case prints its input when it fails.
  for (const AmountCase& c : cases) {
    EXPECT_EQ(ChineseAmount(QString::fromUtf8(c.number)), QString::fromUtf8(c.capitals)) << c.number;
  }
}

TEST(PrintAmount, TwoDecimalsRoundsHalfUpWithoutBinaryNoise) {
  // Rounding is half up even where the double sits just below the half, as 1.005 and 2.675 do.
  // Negative halves round away from zero, and a value that rounds to zero prints without a minus
  // sign.
  const std::pair<double, const char*> cases[] = {
      {0, "0.00"},
      {1234.5, "1234.50"},
      {1.005, "1.01"},
      {0.125, "0.13"},
      {-0.125, "-0.13"},
      {-0.001, "0.00"},
      {0.1 + 0.2, "0.30"},
      {2.675, "2.68"},
      {123456789.125, "123456789.13"},
      {1e15, "1000000000000000.00"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(TwoDecimals(value), text) << value;
}

TEST(PrintAmount, AmountValueReadsTheLeadingNumber) {
  // Leading spaces and a sign are accepted and trailing text is ignored. Text that does not start
  // with a number reads as 0.
  EXPECT_DOUBLE_EQ(AmountValue("12.5"), 12.5);
  EXPECT_DOUBLE_EQ(AmountValue("  -3.25kg"), -3.25);
  EXPECT_DOUBLE_EQ(AmountValue("+7"), 7);
  EXPECT_DOUBLE_EQ(AmountValue(".5"), 0.5);
  EXPECT_DOUBLE_EQ(AmountValue(QStringLiteral("１０")), 10);
  EXPECT_DOUBLE_EQ(AmountValue("x12"), 0);
  EXPECT_DOUBLE_EQ(AmountValue(""), 0);
}

}  // namespace
}  // namespace jxc

#pragma once
// Money figures of the subtotal lines: reading numbers from cell text, two
// decimals rounded half up, and the amount in Chinese capital numerals.
#include <QString>

namespace jxc {

// The number at the start of a text: leading blanks, an optional sign, digits,
// an optional decimal point and digits (full-width forms count as ASCII).
// Text that starts with no number gives 0.
double AmountValue(const QString& text);

// Two decimals, rounded half up (away from zero), no thousands separators:
// 1234.5 -> "1234.50", -0.125 -> "-0.13". A value that rounds to zero has no sign.
QString TwoDecimals(double value);

// The amount of a number text in capital numerals, rounded half up to fen.
//  - Digits 零壹贰叁肆伍陆柒捌玖; the whole part in groups of four digits with
//    拾佰仟 inside a group and 万, 亿, 万亿, 亿亿 … after the groups, as long as
//    the text's digits go (the text is read exactly, not through a double).
//  - A leading 拾 is written 壹拾 (10 -> 壹拾元整), as on bank forms.
//  - A run of zeros between non-zero digits, also across groups, is one 零
//    (101 -> 壹佰零壹元, 100010 -> 壹拾万零壹拾元); trailing zeros are silent.
//  - 元 after a non-zero whole part; 角 and 分 for the decimals. With a whole
//    part and 0 角 but some 分, 零 stands between 元 and 分 (1000.05 -> 壹仟元零伍分).
//  - A zero whole part is left out when there are decimals (0.5 -> 伍角整);
//    zero altogether is 零元整.
//  - 整 closes the text whenever there are no 分.
//  - 负 in front of a negative amount that is not zero after rounding.
QString ChineseAmount(const QString& numberText);

}  // namespace jxc

/*
 * Reads number text as it is written, rounds it half up to fen on its decimal digits rather than
 * on a binary double, and writes it either as two decimals or in capital Chinese amount words.
 * ReadLiteral splits the text, RoundToCents rounds and carries, and WholeInCapitals with GroupUnit
 * spells the whole digits in groups of four. A double enters only through PlainText, which first
 * turns it into decimal text.
 */
#include "print/chinese_amount.h"

#include <cmath>

namespace jxc {

namespace {

// Maps the full-width digits, plus, minus, point and ideographic space to their ASCII forms, so
// text typed in full-width reads the same as ASCII text.
QChar Fold(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0xFF10 && u <= 0xFF19) return QChar(char16_t(u'0' + (u - 0xFF10)));
  if (u == 0xFF0B) return QChar(u'+');
  if (u == 0xFF0D) return QChar(u'-');
  if (u == 0xFF0E) return QChar(u'.');
  if (u == 0x3000) return QChar(u' ');
  return c;
}

bool IsDigit(QChar c) { return c >= QChar(u'0') && c <= QChar(u'9'); }

// A number text split into its parts, exactly as written.
struct Literal {
  bool negative = false;
  QString whole;     // digits before the point, without leading zeros ("" for zero)
  QString fraction;  // digits after the point
};

// Skips leading spaces and tabs, takes one sign, then digits, then an optional point and more
// digits. Reading stops at the first other character, so "12元" reads as 12 and text without digits
// reads as zero.
Literal ReadLiteral(const QString& text) {
  Literal lit;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (Fold(text.at(i)) == QChar(u' ') || text.at(i) == QChar(u'\t'))) ++i;
  if (i < n && (Fold(text.at(i)) == QChar(u'-') || Fold(text.at(i)) == QChar(u'+'))) {
    lit.negative = Fold(text.at(i)) == QChar(u'-');
    ++i;
  }
  for (; i < n && IsDigit(Fold(text.at(i))); ++i) {
    const QChar d = Fold(text.at(i));
    if (lit.whole.isEmpty() && d == QChar(u'0')) continue;
    lit.whole.append(d);
  }
  if (i < n && Fold(text.at(i)) == QChar(u'.')) {
    for (++i; i < n && IsDigit(Fold(text.at(i))); ++i) lit.fraction.append(Fold(text.at(i)));
  }
  return lit;
}

// Whole digits and fen after rounding half up (away from zero) to two decimals.
struct Cents {
  bool negative = false;
  QString whole;  // "" for zero
  int cents = 0;  // 0..99
  bool IsZero() const { return whole.isEmpty() && cents == 0; }
};

Cents RoundToCents(const Literal& lit) {
  Cents out;
  out.negative = lit.negative;
  out.whole = lit.whole;
  // Padding guarantees at least three fraction digits, so fraction "5" becomes "5000", giving
  // cents 50 and no round-up.
  const QString f = lit.fraction + QStringLiteral("000");
  out.cents = (f.at(0).unicode() - u'0') * 10 + (f.at(1).unicode() - u'0');
  if (f.at(2) >= QChar(u'5')) {
    // For 9.995, cents 99 plus one wraps to 0 and carries into the whole digits: "9" becomes "0"
    // and then "10", giving 10.00.
    if (++out.cents == 100) {
      out.cents = 0;
      // Carry one into the whole digits.
      qsizetype k = out.whole.size() - 1;
      while (k >= 0 && out.whole.at(k) == QChar(u'9')) out.whole[k--] = QChar(u'0');
      if (k < 0) {
        out.whole.prepend(QChar(u'1'));
      } else {
        out.whole[k] = QChar(char16_t(out.whole.at(k).unicode() + 1));
      }
    }
  }
  if (out.IsZero()) out.negative = false;
  return out;
}

// The literal form of a double without binary noise: 15 significant digits.
QString PlainText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e15) return QString::number(value, 'f', 0);
  // 2.675 is stored as a double just below it; with one whole digit it prints with 14 decimals as
  // 2.67500000000000, which then rounds to 2.68.
  int wholeDigits = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  return QString::number(value, 'f', std::max(2, 15 - wholeDigits));
}

const char16_t kDigits[] = u"零壹贰叁肆伍陆柒捌玖";
const char16_t kInGroup[] = u"\0拾佰仟";

// Unit after group g (0 = lowest): "", 万, 亿, 万亿, 亿亿, 万亿亿 …
QString GroupUnit(qsizetype g) {
  QString unit;
  if (g % 2 == 1) unit += QStringLiteral("万");
  for (qsizetype k = 0; k < g / 2; ++k) unit += QStringLiteral("亿");
  return unit;
}

QString WholeInCapitals(const QString& digits) {
  QString out;
  const qsizetype n = digits.size();
  bool pendingZero = false;
  for (qsizetype i = 0; i < n; ++i) {
    const int d = digits.at(i).unicode() - u'0';
    const qsizetype place = n - 1 - i;  // power of ten
    const qsizetype inGroup = place % 4;
    if (d == 0) {
      // A zero is remembered only after a digit has been written, and it is emitted only before
      // the next non-zero digit, so leading and trailing zeros write nothing.
      pendingZero = !out.isEmpty();
    } else {
      if (pendingZero) out += QChar(kDigits[0]);
      pendingZero = false;
      // Every non-zero digit is written, so 10 reads 壹拾 as on bank forms.
      out += QChar(kDigits[d]);
      if (inGroup > 0) out += QChar(kInGroup[inGroup]);
    }
    // Close a group that held any non-zero digit.
    if (inGroup == 0 && place > 0) {
      // The four digits ending at this place decide whether the group's unit is written: "10010"
      // gives 壹万零壹拾, and "100000000" gives 壹亿 with no 万.
      const qsizetype groupStart = std::max<qsizetype>(0, i - 3);
      bool any = false;
      for (qsizetype k = groupStart; k <= i; ++k) any = any || digits.at(k) != QChar(u'0');
      if (any) out += GroupUnit(place / 4);
    }
  }
  return out;
}

}  // namespace

double AmountValue(const QString& text) {
  const Literal lit = ReadLiteral(text);
  if (lit.whole.isEmpty() && lit.fraction.isEmpty()) return 0.0;
  QString plain = lit.whole.isEmpty() ? QStringLiteral("0") : lit.whole;
  if (!lit.fraction.isEmpty()) plain += QChar(u'.') + lit.fraction;
  const double v = plain.toDouble();
  return lit.negative ? -v : v;
}

QString TwoDecimals(double value) {
  const Cents c = RoundToCents(ReadLiteral(PlainText(value)));
  QString out = c.negative ? QStringLiteral("-") : QString();
  out += c.whole.isEmpty() ? QStringLiteral("0") : c.whole;
  out += QChar(u'.');
  out += QString::number(c.cents).rightJustified(2, QChar(u'0'));
  return out;
}

QString ChineseAmount(const QString& numberText) {
  const Cents c = RoundToCents(ReadLiteral(numberText));
  if (c.IsZero()) return QStringLiteral("零元整");
  const int jiao = c.cents / 10;
  const int fen = c.cents % 10;
  QString out;
  if (c.negative) out += QStringLiteral("负");
  if (!c.whole.isEmpty()) {
    out += WholeInCapitals(c.whole) + QStringLiteral("元");
  }
  if (jiao != 0) {
    out += QChar(kDigits[jiao]);
    out += QStringLiteral("角");
  } else if (fen != 0 && !c.whole.isEmpty()) {
    out += QChar(kDigits[0]);
  }
  if (fen != 0) {
    out += QChar(kDigits[fen]);
    out += QStringLiteral("分");
  } else {
    out += QStringLiteral("整");
  }
  return out;
}

}  // namespace jxc

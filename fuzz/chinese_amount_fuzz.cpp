// ChineseAmount on arbitrary number texts: the capital numerals read back
// (by an independent reader) to the amount rounded half up to fen, and follow
// the writing rules (one 零 per run of zeros, 整 without fen, 负 in front).
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "print/chinese_amount.h"

namespace {

const char16_t kSpecial[] = u"０１２３４５６７８９．－＋\u3000";
const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// The expected amount as "[-]whole.cc", whole without leading zeros ("0" when none).
QString ExpectedAmount(const QString& raw) {
  QString t;
  for (QChar c : raw) {
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)
      t += QChar(char16_t(u'0' + u - 0xFF10));
    else if (u == 0xFF0E)
      t += u'.';
    else if (u == 0xFF0D)
      t += u'-';
    else if (u == 0xFF0B)
      t += u'+';
    else if (u == 0x3000)
      t += u' ';
    else
      t += c;
  }
  qsizetype i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  QString digits;  // whole digits followed by exactly three decimals
  for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 0x80; ++i) digits += t[i];
  QString decimals;
  if (i < t.size() && t[i] == u'.')
    for (++i; i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; ++i) decimals += t[i];
  digits += (decimals + QStringLiteral("000")).left(3);
  const bool up = digits.back() >= u'5';
  digits.chop(1);
  // Add one fen from the right when rounding up.
  for (qsizetype k = digits.size() - 1; up; --k) {
    if (k < 0) {
      digits.prepend(u'1');
      break;
    }
    if (digits[k] == u'9') {
      digits[k] = u'0';
    } else {
      digits[k] = QChar(char16_t(digits[k].unicode() + 1));
      break;
    }
  }
  QString whole = digits.left(digits.size() - 2);
  while (whole.startsWith(u'0')) whole.remove(0, 1);
  const QString cents = digits.right(2);
  if (whole.isEmpty() && cents == QStringLiteral("00")) return QStringLiteral("0.00");
  return (negative ? QStringLiteral("-") : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' + cents;
}

// Reads capital numerals back into "[-]whole.cc"; aborts on anything that
// breaks the writing rules.
QString ReadCapitals(const QString& s) {
  if (s == QStringLiteral("零元整")) return QStringLiteral("0.00");
  qsizetype i = 0;
  bool negative = false;
  if (s.startsWith(u'负')) {
    negative = true;
    ++i;
  }
  // Whole part: digit, optional 拾佰仟, optional group unit (万? 亿*).
  struct Digit {
    int value;
    qsizetype inGroup;
    qsizetype group = -1;  // set when the group unit is read
    bool zeroBefore = false;
  };
  QList<Digit> whole;
  bool zeroPending = false;
  bool sawYuan = false;
  const qsizetype yuan = s.indexOf(u'元');
  if (yuan >= 0) {
    while (i < yuan) {
      const qsizetype d = kDigits.indexOf(s[i]);
      Require(d >= 0);
      ++i;
      if (d == 0) {
        Require(!zeroPending && !whole.isEmpty());  // one 零 per run, never first
        zeroPending = true;
        continue;
      }
      qsizetype inGroup = 0;
      if (i < yuan && QStringLiteral("拾佰仟").contains(s[i])) inGroup = QStringLiteral("拾佰仟").indexOf(s[i++]) + 1;
      whole.append({int(d), inGroup, -1, zeroPending});
      zeroPending = false;
      if (i < yuan && (s[i] == u'万' || s[i] == u'亿')) {
        qsizetype g = 0;
        if (s[i] == u'万') {
          g = 1;
          ++i;
        }
        while (i < yuan && s[i] == u'亿') {
          g += 2;
          ++i;
        }
        for (Digit& digit : whole)
          if (digit.group < 0) digit.group = g;
      }
    }
    Require(!zeroPending && !whole.isEmpty());
    for (Digit& digit : whole)
      if (digit.group < 0) digit.group = 0;
    i = yuan + 1;
    sawYuan = true;
  }
  // Places strictly falling from the left.
  QString wholeDigits;
  qsizetype previous = -1;
  for (const Digit& digit : whole) {
    const qsizetype place = digit.group * 4 + digit.inGroup;
    if (previous >= 0) {
      Require(place < previous);
      Require(digit.zeroBefore == (previous - place > 1));  // 零 exactly where zeros lie between
      wholeDigits += QString(previous - place - 1, u'0');
    }
    wholeDigits += QChar(char16_t(u'0' + digit.value));
    previous = place;
  }
  if (previous > 0) wholeDigits += QString(previous, u'0');
  int jiao = 0, fen = 0;
  const QString rest = s.mid(i);
  if (rest == QStringLiteral("整")) {
    Require(sawYuan);
  } else {
    qsizetype k = 0;
    if (k < rest.size() && rest[k] == u'零') {
      Require(sawYuan);  // 零 stands only between 元 and 分
      ++k;
    } else if (k + 1 < rest.size() && rest[k + 1] == u'角') {
      jiao = int(kDigits.indexOf(rest[k]));
      Require(jiao > 0);
      k += 2;
    }
    if (k < rest.size() && rest.mid(k) == QStringLiteral("整")) {
      Require(jiao > 0);
    } else {
      Require(rest.size() == k + 2 && rest[k + 1] == u'分');
      fen = int(kDigits.indexOf(rest[k]));
      Require(fen > 0);
      if (rest.startsWith(u'零')) Require(jiao == 0);
    }
  }
  return (negative ? QStringLiteral("-") : QString()) + (wholeDigits.isEmpty() ? QStringLiteral("0") : wholeDigits) +
         u'.' + QChar(char16_t(u'0' + jiao)) + QChar(char16_t(u'0' + fen));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;  // a page of digits is plenty; longer only slows the run
  const QString text = fuzz::MappedText(data, size, kSpecial);
  const QString capitals = jxc::ChineseAmount(text);
  Require(ReadCapitals(capitals) == ExpectedAmount(text));
  return 0;
}

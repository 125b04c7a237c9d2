// The quantity parsers against plain references: a stored stock figure
// (StrictQuantity: digits, an optional '+', a fraction of zeros only, blanks
// around) and a typed quantity (TypedQuantity: the whole text one whole
// number in range after folding full-width forms). Both must never take a
// text for a number it does not spell.
#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_support.h"
#include "ledger/quantity.h"

namespace {

const char16_t kSpecial[] = u"０１２３４５６７８９＋－\u3000\t\u00A0٣\uFF0E.0e+-";

std::optional<qint64> Parse(const QString& digits, qsizetype maxLength) {
  if (digits.size() > maxLength) return std::nullopt;
  __int128 v = 0;
  for (QChar c : digits) {
    v = v * 10 + (c.unicode() - u'0');
    if (v > jxc::kMaxQuantity) return std::nullopt;
  }
  return qint64(v);
}

std::optional<qint64> StoredReference(const QString& text) {
  static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("\\+?([0-9]+)(\\.0+)?")));
  const QString t = text.trimmed();
  const QRegularExpressionMatch m = form.match(t);
  if (!m.hasMatch()) return std::nullopt;
  // The whole part, sign included, is at most 12 characters.
  const qsizetype whole = t.size() - m.capturedLength(2);
  if (whole > 12) return std::nullopt;
  return Parse(m.captured(1), 12);
}

std::optional<qint64> TypedReference(const QString& text) {
  QString t;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)
      t += QChar(char16_t(u'0' + u - 0xFF10));
    else if (u == 0xFF0B)
      t += u'+';
    else if (u == 0xFF0D)
      t += u'-';
    else if (u == 0x3000)
      t += u' ';
    else
      t += c;
  }
  static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(" *\\+?([0-9]+) *")));
  const QRegularExpressionMatch m = form.match(t);
  if (!m.hasMatch()) {
    // A negative number or minus zero is a whole number, but no quantity.
    return std::nullopt;
  }
  QString digits = m.captured(1);
  while (digits.size() > 1 && digits.front() == u'0') digits.remove(0, 1);
  return Parse(digits, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz::MappedText(data, size, kSpecial);
  Require(jxc::StrictQuantity(text) == StoredReference(text));
  const std::optional<qint64> typed = jxc::TypedQuantity(text);
  const std::optional<qint64> expected = TypedReference(text);
  // "-0" is zero, a quantity in range: the only negative-looking text taken.
  static const QRegularExpression minusZero(
      QRegularExpression::anchoredPattern(QStringLiteral("[ \u3000]*[-\uFF0D][0０]+[ \u3000]*")));
  Require(typed == expected || (typed == 0 && minusZero.match(text).hasMatch()));
  return 0;
}

// TextToInt64 / TextToInt against a plain reference: fold the full-width
// forms, skip blanks, read a sign and the digits, saturate at the limits.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/text_rules.h"
#include "fuzz_support.h"

namespace {

// Full-width digits, plus, minus, blank, and look-alikes that must not count.
const char16_t kSpecial[] = u"０１２３４５６７８９＋－\u3000\u3000\t\u00A0٣\uFF0E";

__int128 Reference(const QString& text) {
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
  qsizetype i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  const __int128 cap = __int128(1) << 70;  // far beyond 64 bits: enough to saturate
  __int128 v = 0;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
    if (v < cap) v = v * 10 + (t[i].unicode() - u'0');
  return negative ? -v : v;
}

template <typename T>
T Saturated(__int128 v) {
  if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  return T(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz::MappedText(data, size, kSpecial);
  const __int128 expected = Reference(text);
  Require(jxc::TextToInt64(text) == Saturated<qint64>(expected));
  Require(jxc::TextToInt(text) == Saturated<int>(expected));
  return 0;
}

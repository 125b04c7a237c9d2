// ParseDateTime on arbitrary text: the result is invalid or a real date-time
// in range, and the text the formatter writes for it parses back to it.
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/date_time.h"
#include "fuzz_support.h"

namespace {
const char16_t kSpecial[] = u"年月日时分秒０１２３４５６７８９－．／：\u3000";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz::MappedText(data, size, kSpecial);
  const QDateTime t = jxc::ParseDateTime(text);
  if (!t.isValid()) return 0;
  const QDate d = t.date();
  Require(d.year() >= 100 && d.year() <= 9999);
  Require(t.time().msec() == 0);
  // The formatter leaves dates before 1601 as blanks; every later one round-trips.
  if (d.year() < 1601) return 0;
  for (int style = 0; style < 4; ++style) {
    const QString written = jxc::FormatDateTime(t, style, 0, 2);
    Require(jxc::ParseDateTime(written) == t);
  }
  Require(jxc::ParseDateTime(jxc::FormatDateTime(t, 0, 1, 2)) == QDateTime(d, QTime(0, 0)));
  return 0;
}

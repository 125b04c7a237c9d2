// Feeds arbitrary text to the web text helpers and checks what must hold for
// any input. Input: one flag byte (bit 0: the rest is GBK, else UTF-8), then
// up to three texts separated by NUL bytes.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/text_rules.h"
#include "web/web_request.h"
#include "web/web_text.h"

namespace {

// Stops the run at a broken rule, naming its line.
void Check(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "rule broken at %s:%d\n", __FILE__, line);
  std::abort();
}
#define Require(condition) Check((condition), __LINE__)

bool IsAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool gbk = data[0] & 1;
  const QList<QByteArray> raw = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\0');
  QString part[3];
  for (int i = 0; i < 3 && i < raw.size(); ++i) part[i] = gbk ? jxc::FromGbk(raw[i]) : QString::fromUtf8(raw[i]);
  const QString& text = part[0];
  const QString& a = part[1];
  const QString& b = part[2];

  // Splitting and joining again gives the text back, less one trailing separator.
  if (!a.isEmpty()) {
    const QStringList pieces = jxc::SplitText(text, a);
    Require(pieces.isEmpty() == text.isEmpty());
    const QString joined = pieces.join(a);
    Require(joined == text || joined + a == text);
  }

  const QString between = jxc::TextBetween(text, a, b);
  Require(between.isEmpty() || text.contains(between));
  const QString before = jxc::TextBefore(text, a);
  Require(text.startsWith(before));

  const QString name = jxc::HeaderName(text);
  const QString value = jxc::HeaderValue(text);
  Require(jxc::Trim(name) == name && jxc::Trim(value) == value);
  if (!text.contains(u':')) Require(name.isEmpty() && value.isEmpty());

  const QString block = jxc::CapitaliseHeaderNames(text);
  Require(!block.startsWith(QStringLiteral("\r\n")) && !block.endsWith(QStringLiteral("\r\n")));
  Require(block.size() <= text.size());
  Require(jxc::CapitaliseHeaderNames(block) == block);
  for (const QString& line : jxc::SplitText(block, QStringLiteral("\r\n"))) Require(line.contains(u':'));

  // Merging: the old variable receives the result, which names each cookie
  // once at most... unless the new text itself repeats a name; it never keeps
  // a deleted one.
  QString oldCookies = a;
  QString newCookies = b;
  const QString merged = jxc::MergeCookies(oldCookies, newCookies);
  Require(oldCookies == merged);
  for (const QString& item : jxc::SplitText(merged, QStringLiteral("; ")))
    Require(!item.endsWith(QStringLiteral("=deleted")));

  const QString unique = jxc::RemoveDuplicates(text, QStringLiteral("; "));
  QSet<QString> seen;
  for (const QString& item : jxc::SplitText(unique, QStringLiteral("; "))) {
    Require(!seen.contains(item));
    seen.insert(item);
  }
  Require(unique.size() <= text.size());

  const QString cookies = jxc::CollectSetCookies(text);
  Require(cookies.isEmpty() || text.contains(QStringLiteral("Set-Cookie: ")));

  const QByteArray bytes = raw.value(0);
  const QString base64 = jxc::Base64Encode(bytes);
  Require(base64.size() == (bytes.size() + 2) / 3 * 4);
  Require(QByteArray::fromBase64(base64.toLatin1()) == bytes);

  // On ASCII the own case-insensitive search agrees with Qt's.
  if (IsAscii(text) && IsAscii(a)) Require(jxc::IndexOfAsciiCi(text, a) == text.indexOf(a, 0, Qt::CaseInsensitive));
  const QString stripped = jxc::RemoveAllAsciiCi(text, a);
  Require(a.isEmpty() || jxc::IndexOfAsciiCi(stripped, a) < 0 || stripped.size() < text.size());
  return 0;
}

// GBK conversion both ways on arbitrary input: ASCII passes unchanged, the
// byte count agrees with GbkLength, and one round trip reaches a fixed point
// (what was written once reads and writes again the same).
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/text_rules.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  // Flag bit 0: the rest is GBK bytes, else UTF-16 text (unpaired surrogates included).
  QString text;
  if (data[0] & 1) {
    text = jxc::FromGbk(rest);
  } else {
    text = QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2);
  }
  const QByteArray gbk = jxc::ToGbk(text);
  Require(jxc::GbkLength(text) == gbk.size());
  Require(gbk.size() <= 2 * text.size());
  const QString back = jxc::FromGbk(gbk);
  Require(jxc::ToGbk(back) == gbk);
  Require(jxc::FromGbk(jxc::ToGbk(back)) == back);

  bool ascii = true;
  for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii) Require(gbk == text.toLatin1() && back == text);
  // A character that has a GBK form keeps it: the common Chinese ones do.
  if (text.contains(QStringLiteral("库房出入"))) Require(back.contains(QStringLiteral("库房出入")));
  return 0;
}

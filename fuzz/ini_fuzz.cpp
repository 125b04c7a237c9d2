// config.ini writes on arbitrary files. Input: file bytes, section, key and
// value (UTF-8), separated by NUL bytes. After WriteIni of one key:
//  - every other key of the file reads exactly as before;
//  - the bytes of every other line survive (the change lies inside one line,
//    or is an insertion between lines);
//  - the written key reads back its value (less the blanks at both ends);
//  - writing the same again changes nothing.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "core/text_rules.h"
#include "fuzz_support.h"
#include "settings/ini_file.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray TrimBlanks(const QByteArray& b) {
  qsizetype s = 0, e = b.size();
  while (s < e && (b[s] == ' ' || b[s] == '\t')) ++s;
  while (e > s && (b[e - 1] == ' ' || b[e - 1] == '\t')) --e;
  return b.mid(s, e - s);
}

QString TrimBlanks(const QString& t) {
  qsizetype s = 0, e = t.size();
  while (s < e && (t[s] == u' ' || t[s] == u'\t')) ++s;
  while (e > s && (t[e - 1] == u' ' || t[e - 1] == u'\t')) --e;
  return t.mid(s, e - s);
}

// Every (section, key) the file might hold, by a loose reading: ReadIni
// decides what each one is worth.
QList<QPair<QString, QString>> Candidates(const QByteArray& data) {
  QList<QPair<QString, QString>> pairs;
  QString section;
  for (const QByteArray& rawLine : data.split('\n')) {
    const QByteArray line = TrimBlanks(rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine);
    const qsizetype close = line.indexOf(']');
    if (line.startsWith('[') && close > 0) {
      section = jxc::FromGbk(TrimBlanks(line.mid(1, close - 1)));
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq >= 0) pairs.append({section, jxc::FromGbk(TrimBlanks(line.left(eq)))});
  }
  return pairs;
}

bool RoundTrips(const QString& name) { return jxc::FromGbk(jxc::ToGbk(name)) == name; }

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every name lookup opens a GBK converter: short files keep the run quick.
  if (size > 300) return 0;
  const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
  if (parts.size() < 4) return 0;
  const QByteArray before = parts[0];
  const QString section = QString::fromUtf8(parts[1]);
  const QString key = QString::fromUtf8(parts[2]);
  const QString value = QString::fromUtf8(parts[3]);
  // Names the file can hold as they are: one line, no header or comment marks,
  // no blanks at the ends, a GBK form.
  for (const QString& name : {section, key})
    if (name.contains(u'\r') || name.contains(u'\n') || name.contains(u']') || TrimBlanks(name) != name ||
        !RoundTrips(name))
      return 0;
  if (key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';')) return 0;
  if (value.contains(u'\r') || value.contains(u'\n')) return 0;

  // Every write is committed with a sync: memory-backed storage keeps that cheap.
  static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/jxc-ini-fuzz-XXXXXX")
                                                                     : QString());
  const QString path = dir.filePath(QStringLiteral("config.ini"));
  QFile::remove(path);
  {
    QFile f(path);
    Require(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
  }
  QList<QPair<QString, QString>> others;
  QStringList oldValues;
  for (const auto& pair : Candidates(before)) {
    if (SameName(pair.first, section) && SameName(pair.second, key)) continue;
    others.append(pair);
    oldValues.append(jxc::ReadIni(path, pair.first, pair.second));
  }

  Require(jxc::WriteIni(path, section, key, value));
  const QByteArray after = ReadAll(path);
  for (qsizetype i = 0; i < others.size(); ++i)
    Require(jxc::ReadIni(path, others[i].first, others[i].second) == oldValues[i]);

  // What differs lies within one line of the old file.
  qsizetype prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  Require(!before.mid(prefix, before.size() - prefix - suffix).contains('\n'));

  if (RoundTrips(value) && jxc::ToGbk(value).size() <= jxc::kIniValueMaxBytes)
    Require(jxc::ReadIni(path, section, key) == TrimBlanks(value));

  Require(jxc::WriteIni(path, section, key, value));
  Require(ReadAll(path) == after);
  return 0;
}

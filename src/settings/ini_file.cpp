#include "settings/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <vector>

#include "core/text_rules.h"

namespace jxc {
namespace {

struct Line {
  qsizetype begin;  // first byte of the line
  qsizetype end;    // one past the last content byte (before its line end)
  qsizetype next;   // first byte of the following line
};

// A line ends at "\r\n", "\n" or a bare "\r" (files saved by old Mac
// editors); GBK never uses either byte inside a character.
std::vector<Line> SplitLines(const QByteArray& data, qsizetype start) {
  std::vector<Line> lines;
  qsizetype pos = start;
  const qsizetype n = data.size();
  while (pos < n) {
    qsizetype end = pos;
    while (end < n && data.at(end) != '\n' && data.at(end) != '\r') ++end;
    qsizetype next = end;
    if (next < n && data.at(next) == '\r') ++next;
    if (next < n && data.at(next) == '\n' && (next == end || data.at(end) == '\r')) ++next;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

QByteArray TrimBytes(const QByteArray& b) {
  qsizetype s = 0, e = b.size();
  while (s < e && IsBlankByte(b.at(s))) ++s;
  while (e > s && IsBlankByte(b.at(e - 1))) --e;
  return b.mid(s, e - s);
}

// Name of a section header line, or null when the line is not one.
QByteArray SectionName(const QByteArray& line) {
  const QByteArray t = TrimBytes(line);
  if (t.size() < 2 || t.at(0) != '[') return QByteArray();
  const qsizetype close = t.indexOf(']');
  if (close < 0) return QByteArray();
  QByteArray name = TrimBytes(t.mid(1, close - 1));
  if (name.isNull()) name = QByteArray("");
  return name;
}

bool SameName(const QByteArray& gbkName, const QString& wanted) {
  return FromGbk(gbkName).compare(wanted, Qt::CaseInsensitive) == 0;
}

// Cut to at most max bytes without leaving half of a double-byte character.
QByteArray CutGbk(const QByteArray& value, int max) {
  if (value.size() <= max) return value;
  qsizetype i = 0;
  while (i < max) {
    const auto c = static_cast<unsigned char>(value.at(i));
    const int width = (c >= 0x81 && c <= 0xFE && i + 1 < value.size()) ? 2 : 1;
    if (i + width > max) break;
    i += width;
  }
  return value.left(i);
}

struct Located {
  bool sectionFound = false;
  qsizetype sectionInsertAt = -1;  // where a new key of the section goes
  bool keyFound = false;
  Line keyLine{};
  qsizetype valueBegin = 0;  // first byte after '='
};

Located Locate(const QByteArray& data, const QString& section, const QString& key) {
  Located r;
  const qsizetype start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  bool inSection = false;
  for (const Line& l : SplitLines(data, start)) {
    const QByteArray text = data.mid(l.begin, l.end - l.begin);
    const QByteArray name = SectionName(text);
    if (!name.isNull()) {
      if (r.sectionFound && inSection) return r;  // the section ended
      inSection = SameName(name, section);
      if (inSection) {
        r.sectionFound = true;
        r.sectionInsertAt = l.next;
      }
      continue;
    }
    if (!inSection) continue;
    if (!TrimBytes(text).isEmpty()) r.sectionInsertAt = l.next;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) continue;
    const QByteArray k = TrimBytes(text.left(eq));
    if (k.startsWith(';')) continue;
    if (!r.keyFound && SameName(k, key)) {
      r.keyFound = true;
      r.keyLine = l;
      r.valueBegin = l.begin + eq + 1;
      return r;
    }
  }
  return r;
}

// New lines take the line end the file already uses (CR LF for a new file).
QByteArray Newline(const QByteArray& data) {
  if (data.contains("\r\n")) return "\r\n";
  if (data.contains('\n')) return "\n";
  if (data.contains('\r')) return "\r";
  return "\r\n";
}

bool EndsLine(char c) { return c == '\n' || c == '\r'; }

}  // namespace

QString ReadIni(const QString& file, const QString& section, const QString& key) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return ReadIniValue(f.readAll(), section, key);
}

QString ReadIniValue(const QByteArray& data, const QString& section, const QString& key) {
  const Located loc = Locate(data, section, key);
  if (!loc.keyFound) return QString();
  const QByteArray raw = data.mid(loc.valueBegin, loc.keyLine.end - loc.valueBegin);
  // Trimmed once more after decoding: half a character at the end (a damaged
  // file) decodes to nothing and would leave the blank before it.
  const QString value = FromGbk(CutGbk(TrimBytes(raw), kIniValueMaxBytes));
  qsizetype begin = 0, end = value.size();
  while (begin < end && (value.at(begin) == u' ' || value.at(begin) == u'\t')) ++begin;
  while (end > begin && (value.at(end - 1) == u' ' || value.at(end - 1) == u'\t')) --end;
  return value.mid(begin, end - begin);
}

bool WriteIni(const QString& file, const QString& section, const QString& key, const QString& value) {
  QByteArray data;
  bool existed = false;
  {
    QFile f(file);
    if (f.exists()) {
      existed = true;
      if (!f.open(QIODevice::ReadOnly)) return false;
      data = f.readAll();
    }
  }
  const QByteArray nl = Newline(data);
  const QByteArray keyLine = ToGbk(key) + '=' + ToGbk(value);
  const Located loc = Locate(data, section, key);
  if (loc.keyFound) {
    data.replace(loc.keyLine.begin, loc.keyLine.end - loc.keyLine.begin, keyLine);
  } else if (loc.sectionFound) {
    qsizetype at = loc.sectionInsertAt;
    QByteArray insert = keyLine + nl;
    // The last line had no line end: finish it without touching its bytes.
    if (at > 0 && !EndsLine(data.at(at - 1))) insert.prepend(nl);
    data.insert(at, insert);
  } else {
    QByteArray block;
    if (!data.isEmpty() && !EndsLine(data.back())) block += nl;
    block += '[' + ToGbk(section) + ']' + nl + keyLine + nl;
    data += block;
  }

  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (!existed) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (out.write(data) != data.size()) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

}  // namespace jxc

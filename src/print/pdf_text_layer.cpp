/*
 * Three layers work together to fix a PDF's copied text. DrawnText answers which drawn character a
 * glyph-to-text map really means, through glyph tables it builds on the first question and answers
 * it caches. RemapToUnicode tokenizes one ToUnicode CMap and rewrites only the destination strings
 * of its bfchar and bfrange entries, copying every other byte unchanged. RepairPdfTextLayer finds
 * the maps' objects through the file's cross-reference chain, decodes each stream, remaps it and
 * appends the changed objects as an incremental update. It reads startxref, so the file must
 * already be fully written when it runs.
 */
#include "print/pdf_text_layer.h"

#include <QFile>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace jxc {

// ---------------------------------------------------------------- DrawnText

struct DrawnText::FontGlyphs {
  // A raw font for one family, weight and style of a recorded font.
  QRawFont font;
  QHash<quint32, char16_t> drawnByGlyph;  // glyph -> the lowest drawn character showing it
};

// Only BMP code units from 1 up are collected; lone surrogate values are skipped because they are
// not characters, so `drawn` is in ascending code order.
void DrawnText::Index() const {
  QString drawn;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (chars_.test(c) && !QChar::isSurrogate(c)) drawn += QChar(static_cast<char16_t>(c));
  }
  // One raw font per face and style (the glyph table does not change with the
  // size), and of a font's families only those down to the first that has
  // every character drawn: the others never gave a glyph.
  QString visible;  // blanks and line separators need no glyph of their own
  for (const QChar c : drawn) {
    if (!c.isSpace() && c.isPrint()) visible += c;
  }
  QSet<QString> seen;
  for (const QFont& used : fonts_) {
    // Each recorded font walks its families in order until every visible drawn character has been
    // found in one of them.
    QString missing = visible;
    for (const QString& family : used.families()) {
      if (missing.isEmpty()) break;
      const QString key = family + QChar(u'|') + QString::number(used.weight()) + QChar(u'|') +
                          QString::number(static_cast<int>(used.style()));
      QFont f(used);
      f.setFamilies({family});
      QRawFont raw = QRawFont::fromFont(f);
      // A family with no valid raw font is skipped without narrowing `missing`.
      if (!raw.isValid()) continue;
      QString stillMissing;
      for (const QChar c : missing) {
        if (!raw.supportsCharacter(c)) stillMissing += c;
      }
      missing = stillMissing;
      // The duplicate check comes after narrowing `missing`, so a face already indexed still
      // counts toward coverage but is not indexed twice.
      if (seen.contains(key)) continue;
      seen.insert(key);
      auto glyphs = std::make_shared<FontGlyphs>();
      glyphs->font = raw;
      // `drawn` is BMP-only, so there is one index per character; walking it in ascending order
      // makes the first insert for a glyph the lowest drawn character, and glyph 0 is never
      // recorded.
      const QList<quint32> indexes = raw.glyphIndexesForString(drawn);
      for (qsizetype i = 0; i < indexes.size() && i < drawn.size(); ++i) {
        if (indexes[i] != 0 && !glyphs->drawnByGlyph.contains(indexes[i])) {
          glyphs->drawnByGlyph.insert(indexes[i], drawn[i].unicode());
        }
      }
      glyphs_.push_back(std::move(glyphs));
    }
  }
}

// Example: 月 drawn and ⽉ U+2F49 named; ⽉'s glyph in a recorded font equals 月's, so 月 is returned.
char16_t DrawnText::Printed(char16_t named) const {
  if (named == 0 || QChar::isSurrogate(named) || Drew(named)) return named;
  if (auto it = answers_.constFind(named); it != answers_.constEnd()) return *it;
  if (glyphs_.empty()) Index();
  char16_t answer = named;
  // Fonts are tried in the order they were indexed; the first that has drawn something with the
  // named character's glyph decides.
  for (const auto& g : glyphs_) {
    const QList<quint32> index = g->font.glyphIndexesForString(QString(QChar(named)));
    if (index.isEmpty() || index.front() == 0) continue;
    if (auto it = g->drawnByGlyph.constFind(index.front()); it != g->drawnByGlyph.constEnd()) {
      answer = *it;
      break;
    }
  }
  // Unchanged answers are cached as well, so each character is looked up in the fonts once.
  answers_.insert(named, answer);
  return answer;
}

// ---------------------------------------------------------------- the CMap

namespace {

// The PDF whitespace set, NUL included.
bool IsPdfSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsPdfDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

// Only the token kinds the CMap rewrite needs are told apart; dictionary delimiters and literal
// strings are Other.
struct Token {
  enum Kind { Hex, ArrayOpen, ArrayClose, Word, Other } kind = Other;
  qsizetype begin = 0, end = 0;  // [begin, end) in the CMap
  QByteArray bytes;              // Hex: the decoded bytes; Word: the word
};

// Reads the next token from `at`; false at the end.
bool NextToken(const QByteArray& s, qsizetype& at, Token& t) {
  const qsizetype n = s.size();
  // Blanks and % comments up to the end of the line are skipped before each token.
  for (;;) {
    while (at < n && IsPdfSpace(s[at])) ++at;
    if (at < n && s[at] == '%') {
      while (at < n && s[at] != '\n' && s[at] != '\r') ++at;
      continue;
    }
    break;
  }
  if (at >= n) return false;
  t = Token{};
  t.begin = at;
  const char c = s[at];
  // << and >> are consumed as two-character Other tokens so they are not read as hex strings.
  if (c == '<' && at + 1 < n && s[at + 1] == '<') {
    at += 2;
  } else if (c == '>' && at + 1 < n && s[at + 1] == '>') {
    at += 2;
  } else if (c == '<') {
    const qsizetype close = s.indexOf('>', at);
    if (close < 0) return false;
    QByteArray hex;
    for (qsizetype i = at + 1; i < close; ++i) {
      if (!IsPdfSpace(s[i])) hex += s[i];
    }
    // An odd digit count is padded with 0 as PDF requires: <41F> decodes as 41 F0.
    if (hex.size() % 2) hex += '0';
    t.kind = Token::Hex;
    t.bytes = QByteArray::fromHex(hex);
    at = close + 1;
  } else if (c == '[') {
    t.kind = Token::ArrayOpen;
    ++at;
  } else if (c == ']') {
    t.kind = Token::ArrayClose;
    ++at;
  } else if (c == '(') {
    // A literal string: `depth` counts nested parentheses and a backslash skips the escaped
    // character; the token stays Other.
    int depth = 0;
    for (; at < n; ++at) {
      if (s[at] == '\\') {
        ++at;
      } else if (s[at] == '(') {
        ++depth;
      } else if (s[at] == ')' && --depth == 0) {
        ++at;
        break;
      }
    }
  } else {
    // A leading '/' or other delimiter is taken into the word with the regular characters after
    // it, so "/Type" and "beginbfchar" both come out as Words.
    if (c == '/' || IsPdfDelimiter(c)) ++at;
    while (at < n && !IsPdfSpace(s[at]) && !IsPdfDelimiter(s[at])) ++at;
    t.kind = Token::Word;
    t.bytes = s.mid(t.begin, at - t.begin);
  }
  t.end = at;
  return true;
}

// Example: bytes 01 2A give 0x012A.
quint32 BigEndian(const QByteArray& b) {
  quint32 v = 0;
  for (const char c : b) v = (v << 8) | static_cast<quint8>(c);
  return v;
}

// Example: bytes 67 08 give "<6708>".
QByteArray HexString(const QByteArray& bytes) { return '<' + bytes.toHex().toUpper() + '>'; }

// The destination text with every UTF-16 unit mapped; `changed` is set when one differs.
QByteArray MapUnits(const QByteArray& utf16be, const std::function<char16_t(char16_t)>& printed, bool& changed) {
  // Each byte pair is one unit; a trailing odd byte is left as it is, and surrogate halves pass
  // unit by unit.
  QByteArray out = utf16be;
  for (qsizetype i = 0; i + 1 < out.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>((static_cast<quint8>(out[i]) << 8) | static_cast<quint8>(out[i + 1]));
    const char16_t mapped = printed(unit);
    if (mapped != unit) {
      out[i] = static_cast<char>(mapped >> 8);
      out[i + 1] = static_cast<char>(mapped & 0xFF);
      changed = true;
    }
  }
  return out;
}

}  // namespace

// Replacements are made in token order, so `copied` only moves forward and the bytes between
// replacements are copied verbatim.
QByteArray RemapToUnicode(const QByteArray& cmap, const std::function<char16_t(char16_t)>& printed) {
  QByteArray out;
  qsizetype copied = 0;
  bool any = false;
  auto replace = [&](const Token& t, const QByteArray& text) {
    out += QByteArrayView(cmap).sliced(copied, t.begin - copied);
    out += text;
    copied = t.end;
    any = true;
  };
  enum { kNone, kChar, kRange } section = kNone;
  std::vector<Token> entry;  // the tokens of the bfchar / bfrange entry read so far
  bool inArray = false;
  qsizetype at = 0;
  Token t;
  while (NextToken(cmap, at, t)) {
    // Any word, not only the section keywords, drops a half-read entry, since entries consist of
    // hex strings alone.
    if (t.kind == Token::Word) {
      if (t.bytes == "beginbfchar") section = kChar;
      if (t.bytes == "beginbfrange") section = kRange;
      if (t.bytes == "endbfchar" || t.bytes == "endbfrange") section = kNone;
      entry.clear();
      inArray = false;
      continue;
    }
    if (section == kNone) continue;
    if (section == kChar) {
      // A bfchar entry is <source> <destination>; only the second string is rewritten.
      if (t.kind != Token::Hex) continue;
      entry.push_back(t);
      if (entry.size() == 2) {
        bool changed = false;
        const QByteArray mapped = MapUnits(t.bytes, printed, changed);
        if (changed) replace(t, HexString(mapped));
        entry.clear();
      }
      continue;
    }
    // bfrange: <lo> <hi> <dst> or <lo> <hi> [<dst> ...]
    if (inArray) {
      if (t.kind == Token::ArrayClose) {
        inArray = false;
        entry.clear();
      } else if (t.kind == Token::Hex) {
        bool changed = false;
        const QByteArray mapped = MapUnits(t.bytes, printed, changed);
        if (changed) replace(t, HexString(mapped));
      }
      continue;
    }
    // An array counts as a destination only after the low and high codes.
    if (t.kind == Token::ArrayOpen && entry.size() == 2) {
      inArray = true;
      continue;
    }
    if (t.kind != Token::Hex) continue;
    entry.push_back(t);
    if (entry.size() < 3) continue;
    const quint32 lo = BigEndian(entry[0].bytes), hi = BigEndian(entry[1].bytes);
    // Only single-unit destinations over fewer than 256 codes are expanded. Example: <0003> <0005>
    // <0041> with 0042 mapped to X becomes [<0041> <X> <0043> ], stopping at 0xFFFF.
    if (t.bytes.size() == 2 && hi >= lo && hi - lo < 0x100) {
      // Consecutive characters from one: spelt out one by one when one of them changes.
      const quint32 first = BigEndian(t.bytes);
      QByteArray units;
      bool changed = false;
      for (quint32 k = 0; k <= hi - lo && first + k <= 0xFFFF; ++k) {
        const char16_t unit = static_cast<char16_t>(first + k);
        const char16_t mapped = printed(unit);
        changed = changed || mapped != unit;
        QByteArray unitBytes;
        unitBytes.append(static_cast<char>(mapped >> 8)).append(static_cast<char>(mapped & 0xFF));
        units += HexString(unitBytes);
        units += ' ';
      }
      // Only the destination token is replaced; the low and high codes stay.
      if (changed) replace(t, '[' + units + ']');
    }
    entry.clear();
  }
  // Returning the input itself lets the caller's equality test see that nothing changed.
  if (!any) return cmap;
  out += QByteArrayView(cmap).sliced(copied);
  return out;
}

// ---------------------------------------------------------------- the file

namespace {

// The number written after `at` (blanks skipped); -1 when there is none.
qint64 NumberAt(const QByteArray& pdf, qsizetype at, qsizetype* end = nullptr) {
  while (at < pdf.size() && IsPdfSpace(pdf[at])) ++at;
  // Unsigned digits only, at most 18 of them, so toLongLong cannot overflow.
  qsizetype stop = at;
  while (stop < pdf.size() && pdf[stop] >= '0' && pdf[stop] <= '9') ++stop;
  if (stop == at || stop - at > 18) return -1;
  if (end) *end = stop;
  return pdf.mid(at, stop - at).toLongLong();
}

struct XrefSection {
  QByteArray trailer;  // "<< ... >>"
  qint64 prev = -1;
};

// Reads the cross-reference section at `at` into `offsets` (objects already
// there, from a newer section, are kept).
bool ReadXref(const QByteArray& pdf, qint64 at, QMap<int, qint64>& offsets, XrefSection& out) {
  // Only a classic "xref" table is read; anything else at the offset fails.
  if (at < 0 || at >= pdf.size() || !pdf.mid(at, 4).startsWith("xref")) return false;
  const qsizetype trailer = pdf.indexOf("trailer", at);
  if (trailer < 0) return false;
  qsizetype pos = at + 4;
  // Subsections of "first count" lines, each followed by count entries of offset, generation and
  // type, up to the trailer keyword.
  while (pos < trailer) {
    qsizetype end = 0;
    const qint64 first = NumberAt(pdf, pos, &end);
    if (first < 0) break;
    const qint64 count = NumberAt(pdf, end, &end);
    if (count < 0) return false;
    pos = end;
    for (qint64 i = 0; i < count; ++i) {
      const qint64 offset = NumberAt(pdf, pos, &end);
      if (offset < 0 || NumberAt(pdf, end, &end) < 0) return false;
      while (end < pdf.size() && IsPdfSpace(pdf[end])) ++end;
      if (end >= pdf.size()) return false;
      const char type = pdf[end];
      pos = end + 1;
      // Free ('f') entries are skipped; sections are read newest first, so an offset already
      // present is kept.
      if (type == 'n' && !offsets.contains(static_cast<int>(first + i))) {
        offsets.insert(static_cast<int>(first + i), offset);
      }
    }
  }
  const qsizetype open = pdf.indexOf("<<", trailer);
  const qsizetype next = pdf.indexOf("startxref", trailer);
  // The trailer dictionary runs from the first << after "trailer" to the last >> before startxref.
  const qsizetype close = next < 0 ? -1 : pdf.lastIndexOf(">>", next);
  if (open < 0 || close < open) return false;
  out.trailer = pdf.mid(open, close + 2 - open);
  static const QRegularExpression prev(QStringLiteral("/Prev\\s+(\\d+)"));
  const auto m = prev.match(QString::fromLatin1(out.trailer));
  out.prev = m.hasMatch() ? m.captured(1).toLongLong() : -1;
  return true;
}

// The stream of object `number` as it stands in the file, decoded; empty on anything unexpected.
QByteArray StreamOf(const QByteArray& pdf, const QMap<int, qint64>& offsets, int number) {
  const qint64 at = offsets.value(number, -1);
  if (at < 0) return {};
  const QByteArray head = QByteArray::number(number) + " 0 obj";
  // The object must start exactly at its offset and have generation 0.
  if (pdf.mid(at, head.size()) != head) return {};
  const qsizetype stream = pdf.indexOf("stream", at + head.size());
  const qsizetype endobj = pdf.indexOf("endobj", at + head.size());
  // The stream keyword must come before this object's endobj.
  if (stream < 0 || (endobj >= 0 && endobj < stream)) return {};
  const QString dict = QString::fromLatin1(pdf.mid(at + head.size(), stream - at - head.size()));
  static const QRegularExpression length(QStringLiteral("/Length\\s+(\\d+)(\\s+(\\d+)\\s+R)?"));
  const auto m = length.match(dict);
  if (!m.hasMatch()) return {};
  qint64 size = m.captured(1).toLongLong();
  // An indirect Length: the number after the referenced object's "obj" keyword is the size.
  if (!m.captured(2).isEmpty()) {
    const qint64 lengthAt = offsets.value(m.captured(1).toInt(), -1);
    if (lengthAt < 0) return {};
    const qsizetype obj = pdf.indexOf("obj", lengthAt);
    size = obj < 0 ? -1 : NumberAt(pdf, obj + 3);
  }
  // The end of line after "stream" is CRLF or LF.
  qsizetype data = stream + 6;
  if (pdf.mid(data, 2) == "\r\n") {
    data += 2;
  } else if (data < pdf.size() && pdf[data] == '\n') {
    ++data;
  }
  if (size < 0 || data + size > pdf.size()) return {};
  const qsizetype after = pdf.indexOf("endstream", data + size);
  // endstream must follow within two bytes, else the Length is not trusted.
  if (after < 0 || after - (data + size) > 2) return {};
  QByteArray bytes = pdf.mid(data, size);
  if (dict.contains(QStringLiteral("/Filter"))) {
    // Only a single FlateDecode filter is decoded; filter arrays are refused.
    if (!dict.contains(QStringLiteral("/FlateDecode")) || dict.contains(QChar(u'['))) return {};
    // qUncompress wants the expected size in front of the zlib stream; it grows as needed.
    const quint32 guess = static_cast<quint32>(std::min<qsizetype>(bytes.size() * 4, 1 << 24));
    QByteArray framed;
    framed.append(static_cast<char>(guess >> 24)).append(static_cast<char>(guess >> 16));
    framed.append(static_cast<char>(guess >> 8)).append(static_cast<char>(guess));
    framed += bytes;
    // On a failed inflation qUncompress gives an empty array, which the caller skips.
    bytes = qUncompress(framed);
  }
  return bytes;
}

}  // namespace

bool RepairPdfTextLayer(const QString& path, const DrawnText& drawn) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  // Mapped rather than read: a sheet of a thousand pages is megabytes, and
  // only the few maps near its end are looked at.
  const qint64 size = file.size();
  // An empty file or a failed mapping falls back to reading the whole file.
  uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
  QByteArray copy;
  if (!mapped) copy = file.readAll();
  // fromRawData does not copy, so the mapping must stay until `pdf` is no longer read.
  const QByteArray pdf =
      mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(size)) : copy;

  // The objects named as glyph-to-text maps.
  QList<int> maps;
  // Each "/ToUnicode N 0 R" gives an object number; repeats are kept once and 0 is ignored.
  for (qsizetype at = pdf.indexOf("/ToUnicode"); at >= 0; at = pdf.indexOf("/ToUnicode", at + 1)) {
    qsizetype end = 0;
    const qint64 number = NumberAt(pdf, at + 10, &end);
    if (number > 0 && !maps.contains(static_cast<int>(number))) maps << static_cast<int>(number);
  }
  // A file without maps needs no update.
  if (maps.isEmpty()) return true;

  const qsizetype startxref = pdf.lastIndexOf("startxref");
  if (startxref < 0) return false;
  const qint64 lastXref = NumberAt(pdf, startxref + 9);
  QMap<int, qint64> offsets;
  XrefSection newest;
  XrefSection section;
  // The Prev chain is followed from the newest section back to the oldest.
  for (qint64 at = lastXref; at >= 0; at = section.prev) {
    if (!ReadXref(pdf, at, offsets, section)) return false;
    if (newest.trailer.isEmpty()) newest = section;
    if (section.prev >= at) break;  // a loop would never end
  }

  const auto printed = [&drawn](char16_t c) { return drawn.Printed(c); };
  QByteArray update;
  QList<QPair<int, qint64>> written;
  // Makes the appended objects start on a line of their own.
  if (!pdf.endsWith('\n')) update += '\n';
  for (const int number : maps) {
    const QByteArray cmap = StreamOf(pdf, offsets, number);
    if (cmap.isEmpty()) continue;
    const QByteArray fixed = RemapToUnicode(cmap, printed);
    if (fixed == cmap) continue;
    // The new object's offset is where it will sit once the update is appended.
    written.append({number, pdf.size() + update.size()});
    // The map is rewritten uncompressed under the same object number, with a direct Length; the
    // new xref makes it supersede the old one.
    update += QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(fixed.size()) + " >>\nstream\n" +
              fixed + "\nendstream\nendobj\n";
  }
  if (written.isEmpty()) return true;

  const qint64 xref = pdf.size() + update.size();
  update += "xref\n";
  for (const auto& [number, offset] : written) {
    // One subsection per object with a 20-byte entry; example offset 1234 gives "0000001234 00000
    // n \n".
    update += QByteArray::number(number) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  }
  QByteArray trailer = newest.trailer;
  static const QRegularExpression prev(QStringLiteral("/Prev\\s+\\d+\\s*"));
  // Any old /Prev is dropped and a new one pointing at the previous newest xref goes just before
  // the closing >>; the other trailer keys are kept.
  trailer = QString::fromLatin1(trailer).remove(prev).toLatin1();
  trailer.insert(trailer.size() - 2, "/Prev " + QByteArray::number(lastXref) + "\n");
  update += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  if (mapped) file.unmap(mapped);
  // The update goes after the original bytes, which stay as they were.
  if (!file.seek(size)) return false;
  return file.write(update) == update.size() && file.flush();
}

}  // namespace jxc

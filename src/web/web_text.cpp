/*
 * Searching with ASCII-only case folding is the base that removal works on, and splitting at a
 * separator is the base for capitalising header names, merging cookies and dropping duplicates.
 * Every helper builds a new QString and keeps no state between calls, except MergeCookies, which
 * also rewrites both of its arguments.
 */
#include "web/web_text.h"

#include <QSet>

#include "core/text_rules.h"

namespace jxc {
namespace {

// Only 'A'..'Z' are lowered, by adding 32 ('C' 0x43 becomes 'c' 0x63); every other code unit
// passes unchanged, so non-ASCII characters compare exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

QChar RaiseAscii(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

// An empty piece comes back as it is, so the empty part between two hyphens ("a--b") stays empty.
QString RaiseFirst(const QString& piece) {
  if (piece.isEmpty()) return piece;
  QString out = piece;
  out[0] = RaiseAscii(out.at(0));
  return out;
}

}  // namespace

QStringList SplitText(const QString& text, const QString& separator) {
  QStringList pieces;
  if (text.isEmpty()) return pieces;
  if (separator.isEmpty()) {
    pieces << text;
    return pieces;
  }
  qsizetype start = 0;
  for (;;) {
    const qsizetype at = text.indexOf(separator, start);
    if (at < 0) break;
    pieces << text.mid(start, at - start);
    start = at + separator.size();
  }
  if (start < text.size()) pieces << text.mid(start);
  return pieces;
}

qsizetype IndexOfAsciiCi(const QString& text, const QString& needle, qsizetype from) {
  if (from < 0) from = 0;
  const qsizetype n = text.size();
  const qsizetype m = needle.size();
  // An empty needle matches at `from` while `from` is within or at the end of the text: "abc" with
  // from 3 gives 3, with from 4 gives -1.
  if (m == 0) return from <= n ? from : -1;
  const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* p = reinterpret_cast<const char16_t*>(needle.constData());
  const char16_t first = FoldAscii(p[0]);
  // The bound i + m <= n keeps every t[i + k] read inside the text.
  for (qsizetype i = from; i + m <= n; ++i) {
    if (FoldAscii(t[i]) != first) continue;
    qsizetype k = 1;
    while (k < m && FoldAscii(t[i + k]) == FoldAscii(p[k])) ++k;
    if (k == m) return i;
  }
  return -1;
}

QString RemoveAllAsciiCi(const QString& text, const QString& needle) {
  if (needle.isEmpty()) return text;
  QString out;
  qsizetype start = 0;
  for (;;) {
    const qsizetype at = IndexOfAsciiCi(text, needle, start);
    if (at < 0) break;
    out += QStringView(text).mid(start, at - start);
    // The search resumes after the removed match, so overlapping occurrences are not all removed:
    // taking "aa" out of "aaa" leaves "a".
    start = at + needle.size();
  }
  out += QStringView(text).mid(start);
  return out;
}

QString TextBetween(const QString& text, const QString& left, const QString& right) {
  static const QString kQuoteWord = QStringLiteral("#引号");
  QString l = left;
  QString r = right;
  // The markers are rewritten before searching, so a caller can write a quote inside a marker as
  // "#引号".
  l.replace(kQuoteWord, QStringLiteral("\""));
  r.replace(kQuoteWord, QStringLiteral("\""));
  const qsizetype at = text.indexOf(l);
  if (at < 0) return QString();
  const qsizetype start = at + l.size();
  // The right marker is searched only after the end of the left one, so a right marker inside the
  // left one is never matched.
  const qsizetype end = text.indexOf(r, start);
  if (end < 0) return QString();
  return text.mid(start, end - start);
}

QString TextBefore(const QString& text, const QString& separator) {
  const qsizetype at = text.indexOf(separator);
  return at < 0 ? QString() : text.left(at);
}

QString HeaderName(const QString& line) {
  const qsizetype at = line.indexOf(u':');
  return at < 0 ? QString() : Trim(line.left(at));
}

QString HeaderValue(const QString& line) {
  const qsizetype at = line.indexOf(u':');
  return at < 0 ? QString() : Trim(line.mid(at + 1));
}

QString CapitaliseHeaderNames(const QString& block) {
  static const QString kLineEnd = QStringLiteral("\r\n");
  static const QString kHyphen = QStringLiteral("-");
  QString result;
  for (const QString& line : SplitText(block, kLineEnd)) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) continue;
    const QString name = line.left(colon);
    QString raised;
    if (name.contains(kHyphen)) {
      QStringList parts = SplitText(name, kHyphen);
      for (QString& part : parts) part = RaiseFirst(part);
      raised = parts.join(kHyphen);
    } else {
      raised = RaiseFirst(name);
    }
    // The rest of the line is taken by length, so a name that lost a trailing
    // hyphen in the split gets it back from the line.
    result += raised;
    result += QStringView(line).right(line.size() - raised.size());
    result += kLineEnd;
  }
  result.chop(2);
  return result;
}

QString CookieName(const QString& item) {
  const qsizetype at = item.indexOf(u'=');
  return Trim(at < 0 ? item : item.left(at));
}

QString MergeCookies(QString& old, QString& newer) {
  static const QString kSeparator = QStringLiteral("; ");
  static const QString kDeleted = QStringLiteral("=deleted");
  // The blank after a trailing ";" lets the "; " split drop it: "a=1;" becomes "a=1; " and splits
  // to just "a=1".
  auto normalise = [](QString& cookies) {
    cookies = Trim(cookies);
    if (cookies.endsWith(u';')) cookies += u' ';
  };
  normalise(old);
  normalise(newer);
  const QStringList oldItems = SplitText(old, kSeparator);
  QStringList items = SplitText(newer, kSeparator);
  QSet<QString> names;
  // The names from `newer` are collected first so that an old item with the same name is skipped
  // below; old names are added as well, so a name repeated in `old` keeps only its first item.
  for (const QString& item : items) names.insert(CookieName(item));
  for (const QString& item : oldItems) {
    const QString name = CookieName(item);
    if (names.contains(name)) continue;
    items << item;
    names.insert(name);
  }
  QString result;
  for (const QString& item : items) {
    // A dropped "sid=deleted" still has its name in the set, so it also removes any old "sid"
    // item.
    if (item.size() >= kDeleted.size() && item.endsWith(kDeleted)) continue;
    result += item;
    result += kSeparator;
  }
  result.chop(2);
  // Items of `newer` were never checked against each other, so an identical item repeated there is
  // removed only here.
  result = RemoveDuplicates(result, kSeparator);
  old = result;
  return result;
}

QString RemoveDuplicates(const QString& text, const QString& separator) {
  QStringList kept;
  QSet<QString> seen;
  for (const QString& item : SplitText(text, separator)) {
    if (seen.contains(item)) continue;
    seen.insert(item);
    kept << item;
  }
  QString result;
  for (const QString& item : kept) {
    result += item;
    result += separator;
  }
  // With an empty separator the text comes back as one piece, and chop(0) leaves the result
  // unchanged.
  result.chop(separator.size());
  return result;
}

QString Base64Encode(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64Encoding));
}

}  // namespace jxc

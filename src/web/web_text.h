#pragma once
// Text helpers of the web layer: marker extraction, header lines, cookie lists
// and Base64. Pure functions without state; bad input gives empty text, never
// an error. Searches are case-sensitive unless a name says otherwise, and only
// ASCII letters ever fold case (the texts are GBK at the borders, where no
// other letters have a case).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace jxc {

// Splits at every occurrence of `separator`: empty pieces between adjacent
// separators and an empty first piece are kept, an empty last piece is not;
// an empty text gives no pieces. An empty separator gives the text as one piece.
QStringList SplitText(const QString& text, const QString& separator);

// Position of `needle` in `text` from `from` on, folding ASCII letters only; -1 when absent.
qsizetype IndexOfAsciiCi(const QString& text, const QString& needle, qsizetype from = 0);
// `text` with every occurrence of `needle` removed, folding ASCII letters only.
QString RemoveAllAsciiCi(const QString& text, const QString& needle);

// The text between the first `left` marker and the next `right` marker after
// it; empty when either is missing. "#引号" in a marker stands for a double quote.
QString TextBetween(const QString& text, const QString& left, const QString& right);
// The text before the first `separator`; empty when it is missing.
QString TextBefore(const QString& text, const QString& separator);

// Trimmed text before / after the first ":" of a header line; empty without a colon.
QString HeaderName(const QString& line);
QString HeaderValue(const QString& line);
// Raises the first ASCII letter of each hyphen-separated part of every header
// name ("x-REQUESTED-with" -> "X-REQUESTED-With"); drops lines without a colon
// (so empty lines too) and returns the lines joined by "\r\n".
QString CapitaliseHeaderNames(const QString& block);

// Trimmed text before the first "=" of a cookie item (the whole item without one).
QString CookieName(const QString& item);
// Merges the cookies a response set (`newer`) into those sent (`old`): new
// items first, then the old items the response does not name; items ending in
// "=deleted" are dropped, repeated items removed. Both arguments are trimmed in
// place (a trailing ";" gets a blank after it), and `old` receives the result.
QString MergeCookies(QString& old, QString& newer);
// The separated list with every repeated item dropped (exact comparison).
QString RemoveDuplicates(const QString& text, const QString& separator);

// Standard Base64 (RFC 4648, "+/" alphabet, "=" padding, no line breaks).
QString Base64Encode(const QByteArray& bytes);

}  // namespace jxc

#pragma once
// The text layer of the PDFs the print engine writes. Qt's PDF writer names
// each glyph in the file's glyph-to-text map (ToUnicode) by the lowest code
// point that reaches the glyph in the font. CJK fonts give one glyph to an
// ideograph and to its radical or stroke (月 and ⽉ U+2F49, 页 and ⻚ U+2EDA),
// to the blank and the tab, to the em and the ideographic space, so copied
// text came out as characters that were never printed. The engine records
// what it drew, and the map is rewritten to name those characters.
#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QString>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

namespace jxc {

// The characters painted onto a page and the fonts they were painted with.
class DrawnText {
 public:
  void AddText(const QString& text) {
    for (const QChar c : text) chars_.set(c.unicode());
  }
  void AddFont(const QFont& font) { fonts_.push_back(font); }
  bool Drew(char16_t c) const { return chars_.test(c); }
  bool Empty() const { return chars_.none(); }

  // The drawn character a glyph-to-text map means when it names `named`:
  // `named` itself when it was drawn or shares its glyph with nothing drawn,
  // else the drawn character the same font gives the same glyph.
  char16_t Printed(char16_t named) const;

 private:
  struct FontGlyphs;
  void Index() const;

  std::bitset<0x10000> chars_;
  std::vector<QFont> fonts_;
  mutable std::vector<std::shared_ptr<FontGlyphs>> glyphs_;  // built on the first question
  mutable QHash<char16_t, char16_t> answers_;
};

// Rewrites the destinations of a ToUnicode CMap (bfchar and bfrange entries)
// through `printed`, one UTF-16 unit at a time. A range onto consecutive
// characters that the rewrite breaks becomes a range onto an array. Returns
// the CMap unchanged when nothing needs rewriting.
QByteArray RemapToUnicode(const QByteArray& cmap, const std::function<char16_t(char16_t)>& printed);

// Rewrites the ToUnicode maps of the PDF file at `path` (as Qt's PDF writer
// leaves it) so that they name what `drawn` says was printed. The file is
// changed by an incremental update appended to it; the pages stay untouched.
// False when the file cannot be read or written or is not laid out as
// expected (it is then left as it was).
bool RepairPdfTextLayer(const QString& path, const DrawnText& drawn);

}  // namespace jxc

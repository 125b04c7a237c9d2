// The glyph-to-text maps of the engine's PDFs: which character a shared glyph
// stands for, the rewrite of a ToUnicode CMap, and files it must leave alone.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include "print/pdf_text_layer.h"
#include "print/table_renderer.h"

namespace jxc {
namespace {

// The drawn character behind a name, as the font the sheet is printed in tells.
TEST(PdfTextLayer, SharedGlyphsNameTheDrawnCharacter) {
  QFont font;
  font.setFamilies(FontFamiliesFor(QStringLiteral("宋体")));
  font.setPixelSize(40);
  DrawnText drawn;
  drawn.AddFont(font);
  drawn.AddText(QStringLiteral("月网 见长门"));
  const struct {
    char16_t named, printed;
  } cases[] = {
      {0x2F49, u'月'},  {0x2F79, u'网'}, {0x2EC5, u'见'},
      {0x2ED3, u'长'},  {0x2ED4, u'门'}, {u'\t', u' '},  // the tab's glyph is the blank drawn
      {u'月', u'月'},                                    // drawn itself
      {0x2F00, 0x2F00},                                  // ⼀: its 一 was never drawn
      {u'A', u'A'},                                      // shares its glyph with nothing drawn
      {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drawn.Printed(c.named), c.printed) << std::hex << int(c.named);
  }
  // A radical that was itself drawn stays what it is.
  DrawnText radical;
  radical.AddFont(font);
  radical.AddText(QStringLiteral("⽉"));
  EXPECT_EQ(radical.Printed(0x2F49), 0x2F49);
}

TEST(PdfTextLayer, CMapDestinationsAreRewritten) {
  const auto printed = [](char16_t c) -> char16_t {
    switch (c) {
      case 0x2F49:
        return u'月';
      case u'\t':
        return u' ';
      case 0xFFFF:
        return u'X';  // only destinations may change
      default:
        return c;
    }
  };
  const QByteArray head =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  const QByteArray tail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  const struct {
    const char* what;
    QByteArray in, out;
  } cases[] = {
      {"array of a range", "1 beginbfrange\n<0000> <0002> [<0000> <2F49> <0009> ]\nendbfrange\n",
       "1 beginbfrange\n<0000> <0002> [<0000> <6708> <0020> ]\nendbfrange\n"},
      {"single characters; a source code is never a destination",
       "2 beginbfchar\n<2F49> <0041>\n<0003> <2F49>\nendbfchar\n",
       "2 beginbfchar\n<2F49> <0041>\n<0003> <6708>\nendbfchar\n"},
      {"a range onto consecutive characters is spelt out", "1 beginbfrange\n<0010> <0012> <2F48>\nendbfrange\n",
       "1 beginbfrange\n<0010> <0012> [<2F48> <6708> <2F4A> ]\nendbfrange\n"},
      {"a range needing nothing stays", "1 beginbfrange\n<0010> <0012> <0041>\nendbfrange\n",
       "1 beginbfrange\n<0010> <0012> <0041>\nendbfrange\n"},
      {"several characters for one glyph", "1 beginbfchar\n<0004> <00662F49>\nendbfchar\n",
       "1 beginbfchar\n<0004> <00666708>\nendbfchar\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemapToUnicode(head + c.in + tail, printed).toStdString(), (head + c.out + tail).toStdString()) << c.what;
  }
}

TEST(PdfTextLayer, FilesNotLaidOutAsExpectedAreLeftAlone) {
  QTemporaryDir dir;
  DrawnText drawn;
  drawn.AddText(QStringLiteral("月"));
  const struct {
    const char* name;
    QByteArray bytes;
    bool ok;
  } cases[] = {
      {"no-maps.pdf", "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n%%EOF\n", true},
      {"no-xref.pdf", "%PDF-1.4\n1 0 obj\n<< /ToUnicode 2 0 R >>\nendobj\n%%EOF\n", false},
      {"bad-offset.pdf",
       "%PDF-1.4\n1 0 obj\n<< /ToUnicode 2 0 R >>\nendobj\nxref\n0 3\n0000000000 65535 f \n"
       "0000000009 00000 n \n0000000999 00000 n \ntrailer\n<< /Size 3 >>\nstartxref\n47\n%%EOF\n",
       true},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(c.name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    EXPECT_EQ(RepairPdfTextLayer(path, drawn), c.ok) << c.name;
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.bytes) << c.name;
    f.close();
  }
  EXPECT_FALSE(RepairPdfTextLayer(dir.filePath("missing/x.pdf"), drawn));
}

}  // namespace
}  // namespace jxc

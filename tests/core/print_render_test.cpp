// Painting filled tables to PDF and reading them back with poppler's tools:
// pages, head rows on every page, footers, serial numbers, Chinese text, page
// numbers, paper and orientation, merged cells, wrapping and borders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "print/table_filler.h"
#include "print/table_renderer.h"

namespace jxc {
namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

struct Word {
  QString text;
  QRectF box;  // points
};
struct Page {
  QSizeF size;  // points
  QList<Word> words;
  QString Text() const {
    QStringList t;
    for (const Word& w : words) t << w.text;
    return t.join(' ');
  }
  // The page's text without blanks contains the text without blanks.
  bool Shows(const QString& wanted) const {
    QString all = Text();
    all.remove(' ');
    QString w = wanted;
    w.remove(' ');
    return all.contains(w);
  }
  bool Has(const QString& word) const {
    for (const Word& w : words) {
      if (w.text == word) return true;
    }
    return false;
  }
  const Word* Find(const QString& word) const {
    for (const Word& w : words) {
      if (w.text.contains(word)) return &w;
    }
    return nullptr;
  }
};

QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every page with its words and their boxes (pdftotext -bbox).
QList<Page> ReadPdf(const QString& path) {
  const QString html = Run("pdftotext", {"-bbox", path, "-"});
  QList<Page> pages;
  static const QRegularExpression token(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = token.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      pages.append(Page{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
    } else if (!pages.isEmpty()) {
      QString text = m.captured(7);
      text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
      pages.last().words.append(Word{text, QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                                  QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
  }
  return pages;
}

const QStringList kTitles{"序号", "商品编号", "商品名称", "品牌",     "型号",
                          "单位", "出库数量", "备注",     "指定项目", "剩余库存"};
const QString kTime = QStringLiteral("2024年3月5日14时7分9秒");

MemoryTableSource OutList(int n) {
  MemoryTableSource src(kTitles, {});
  for (int i = 1; i <= n; ++i) {
    src.AppendRow({QString::number(i), QStringLiteral("P%1").arg(i), QStringLiteral("螺丝刀"), QStringLiteral("世达"),
                   QStringLiteral("M6"), QStringLiteral("把"), "2", "", QStringLiteral("工程A"), "5"});
  }
  return src;
}

PrintRequest IssueSheet(const TableSource& list) {
  PrintRequest r;
  r.sourceList = &list;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n") + kTime + QStringLiteral("库房出库明细");
  r.pageHeader = QStringLiteral("\r\n") + kTime;
  r.pageFooter = QStringLiteral("\r\n") + QString(77, QChar(u' ')) + QStringLiteral("领用人签字:");
  r.rowsPerPage = 8;
  r.columns = {1, 2, 3, 4, 5, 6, 7, 8};
  r.columnWidths = {26, 27, 27, 27, 12, 12, 19, 27};
  r.titleStyle = PrintStyle{"10", "1", "宋体", "8"};
  r.pageHeaderStyle = PrintStyle{"10", "0", "宋体", "8"};
  r.pageFooterStyle = PrintStyle{"17", "0", "宋体", "8"};
  r.rowStyle = PrintStyle{"5", "0", "宋体", "6"};
  r.columnTitleStyle = PrintStyle{"7", "1", "宋体", "7"};
  r.footerMode = 0;
  r.pageNumbers = false;
  r.subtotalFontSize = 8;
  r.landscape = false;
  r.paper = 2;
  r.serialColumn = true;
  return r;
}

class PrintRender : public ::testing::Test {
 protected:
  QString Pdf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  QList<Page> RenderRequest(const PrintRequest& req, const char* name, int expectedPages) {
    const PreparedPrint p = PreparePrintTable(req);
    EXPECT_EQ(p.outcome, PrintOutcome::Ready);
    EXPECT_EQ(RenderTableToPdf(p.table, Pdf(name)), expectedPages);
    const QList<Page> pages = ReadPdf(Pdf(name));
    EXPECT_EQ(pages.size(), expectedPages);
    return pages;
  }
  QTemporaryDir dir_;
};

TEST_F(PrintRender, IssueSheetPagesRepeatTheHeadRows) {
  const MemoryTableSource list = OutList(10);
  const QList<Page> pages = RenderRequest(IssueSheet(list), "sheet.pdf", 2);
  ASSERT_EQ(pages.size(), 2);
  for (const Page& page : pages) {
    EXPECT_NEAR(page.size.width(), 595.28, 0.5);  // A4 portrait
    EXPECT_NEAR(page.size.height(), 841.89, 0.5);
    const QString text = page.Text();
    EXPECT_TRUE(page.Shows("北京澜岳科技发展有限责任公司")) << qPrintable(text);
    EXPECT_TRUE(page.Shows(kTime + "库房出库明细")) << qPrintable(text);
    for (const QString& title : kTitles.mid(0, 9)) EXPECT_TRUE(page.Shows(title)) << qPrintable(title);
    EXPECT_TRUE(page.Shows("领用人签字:"));
    EXPECT_TRUE(page.Shows("螺丝刀"));
    EXPECT_FALSE(page.Shows("剩余库存"));
  }
  // Serial numbers and rows: 1-7 on the first page, 8-10 on the second.
  for (int i = 1; i <= 10; ++i) {
    const Page& on = pages[i <= 7 ? 0 : 1];
    const Page& off = pages[i <= 7 ? 1 : 0];
    EXPECT_TRUE(on.Has(QString::number(i))) << i;
    EXPECT_TRUE(on.Has(QStringLiteral("P%1").arg(i))) << i;
    EXPECT_FALSE(off.Has(QStringLiteral("P%1").arg(i))) << i;
  }
  // The head rows stand at the same place on both pages.
  const Word* a = pages[0].Find("商品编号");
  const Word* b = pages[1].Find("商品编号");
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(a->box.top(), b->box.top(), 0.1);
  EXPECT_NEAR(a->box.left(), b->box.left(), 0.1);
  // The merged title is centred over the whole table (8 mm margin + 189 mm / 2),
  // its second line below the first.
  const Word* company = pages[0].Find("北京澜岳");
  const Word* second = pages[0].Find("库房出库明细");
  ASSERT_TRUE(company && second);
  EXPECT_NEAR(company->box.center().x(), (8 + 189 / 2.0) * kPtPerMm, 3);
  EXPECT_NEAR(second->box.center().x(), (8 + 189 / 2.0) * kPtPerMm, 3);
  EXPECT_GT(second->box.top(), company->box.top() + 3 * kPtPerMm);
  // No page numbers were asked for.
  EXPECT_FALSE(pages[0].Shows("共"));
}

// A sheet whose third line carries a 38-character product name: the name wraps
// inside its 27 mm cell, its row grows, and the footer's blanks put the
// signature label on the right-hand side of the page.
TEST_F(PrintRender, IssueSheetKeepsLongNamesWholeAndTheSignatureOnTheRight) {
  const QString longName = QStringLiteral("精密数控车床专用硬质合金刀片组合装附带收纳盒及使用说明书一份共两盒装M12X");
  ASSERT_EQ(longName.size(), 38);
  MemoryTableSource list(kTitles, {});
  for (int i = 1; i <= 10; ++i) {
    list.AppendRow({QString::number(i), QStringLiteral("P%1").arg(i), i == 3 ? longName : QStringLiteral("螺丝刀"),
                    QStringLiteral("世达"), QStringLiteral("M6"), QStringLiteral("把"), "2", "",
                    QStringLiteral("工程A"), "5"});
  }
  const QList<Page> pages = RenderRequest(IssueSheet(list), "long.pdf", 2);
  ASSERT_EQ(pages.size(), 2);
  const Word* titleOne = pages[0].Find("商品名称");
  const Word* titleTwo = pages[1].Find("商品名称");
  ASSERT_TRUE(titleOne && titleTwo);
  EXPECT_NEAR(titleOne->box.top(), titleTwo->box.top(), 0.1);
  for (const Page& page : pages) {
    EXPECT_TRUE(page.Shows("北京澜岳科技发展有限责任公司"));
    EXPECT_TRUE(page.Shows(kTime + "库房出库明细"));
    const Word* label = page.Find("领用人签字");
    ASSERT_TRUE(label) << qPrintable(page.Text());
    EXPECT_GT(label->box.left(), page.size.width() * 0.6);
    EXPECT_LT(label->box.right(), page.size.width());
  }
  // The name's column (8 mm margin + 12 + 26 mm .. + 27 mm), read line by line.
  const Page& first = pages[0];
  QList<Word> inColumn;
  for (const Word& w : first.words) {
    const double x = w.box.center().x() / kPtPerMm;
    if (x > 46 && x < 73 && w.box.top() > titleOne->box.bottom()) inColumn << w;
  }
  std::sort(inColumn.begin(), inColumn.end(), [](const Word& a, const Word& b) {
    return std::abs(a.box.top() - b.box.top()) > 1 ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
  });
  QString column;
  double nameBottom = 0, nameHeight = 1e9;
  for (const Word& w : inColumn) {
    column += w.text;
    if (w.text != "螺丝刀") {
      nameBottom = std::max(nameBottom, w.box.bottom());
      if (w.text.size() > 1) nameHeight = std::min(nameHeight, w.box.height());
    }
  }
  EXPECT_TRUE(column.contains(longName)) << qPrintable(column);
  const Word* other = first.Find("螺丝刀");
  ASSERT_TRUE(other);
  EXPECT_GE(nameHeight, 0.7 * other->box.height());
  // Its row grew: the next line starts below the name's last line.
  const Word* next = first.Find("P4");
  ASSERT_TRUE(next);
  EXPECT_GT(next->box.top(), nameBottom);
  // The grown row still leaves seven lines and the footer on the first page.
  EXPECT_TRUE(first.Has("P7"));
  EXPECT_FALSE(first.Has("P8"));
  EXPECT_TRUE(pages[1].Has("P10"));
}

TEST_F(PrintRender, PageNumbersBottomCentre) {
  const MemoryTableSource list = OutList(20);
  PrintRequest req = IssueSheet(list);
  req.pageNumbers = true;
  const QList<Page> pages = RenderRequest(req, "numbers.pdf", 3);
  for (int n = 0; n < pages.size(); ++n) {
    const Page& page = pages[n];
    EXPECT_TRUE(page.Shows(PageNumberText(n + 1, 3))) << qPrintable(page.Text());
    const Word* first = page.Find("第");
    ASSERT_TRUE(first);
    EXPECT_GT(first->box.top(), page.size.height() * 0.9);
    EXPECT_NEAR(first->box.left(), page.size.width() / 2, 60);
  }
}

// Text copied out of the PDF is the text printed: the CJK font gives 月 and
// the radical ⽉ one glyph (网 ⽹, 见 ⻅, 长 ⻓, 门 ⻔, 页 ⻚, 用 ⽤, 人 ⼈ …) and
// the blank and the tab another, and the glyph-to-text map must name the
// character that was drawn.
TEST_F(PrintRender, TextLayerIsThePrintedText) {
  MemoryTableSource list(kTitles, {});
  const QStringList names{QStringLiteral("月网见长门"), QStringLiteral("人用页面 风马车"),
                          QStringLiteral("工长 龙门吊")};
  for (int i = 1; i <= 10; ++i) {
    list.AppendRow({QString::number(i), QStringLiteral("P%1").arg(i), names[i % 3], QStringLiteral("见"),
                    QStringLiteral("M6"), QStringLiteral("个"), "2", "", QStringLiteral("网络工程"), "5"});
  }
  PrintRequest req = IssueSheet(list);
  req.pageNumbers = true;
  const QList<Page> pages = RenderRequest(req, "text.pdf", 2);
  ASSERT_EQ(pages.size(), 2);
  const QString text = jxc::Run("pdftotext", {"-layout", Pdf("text.pdf"), "-"});
  for (const QString& name : names) EXPECT_TRUE(text.contains(name)) << qPrintable(name);
  for (const QString& word :
       {QStringLiteral("网络工程"), QStringLiteral("领用人签字:"), PageNumberText(1, 2), PageNumberText(2, 2)}) {
    EXPECT_TRUE(text.contains(word)) << qPrintable(word);
  }
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    EXPECT_FALSE((u >= 0x2E80 && u <= 0x2FDF) || (u >= 0x31C0 && u <= 0x31EF) || u == u'\t')
        << "U+" << QString::number(u, 16).toStdString();
  }
}

TEST_F(PrintRender, PaperAndOrientation) {
  const MemoryTableSource list = OutList(3);
  const struct {
    std::optional<int> paper;
    std::optional<bool> landscape;
    QSizeF size;
  } cases[] = {
      {std::nullopt, std::nullopt, {595.28, 841.89}},  // default: A4 portrait
      {2, true, {841.89, 595.28}},                     // A4 landscape
      {1, false, {841.89, 1190.55}},                   // A3
      {9, false, {612, 792}},                          // Letter
      {1000 + 10, false, {419.53, 595.28}},            // Windows paper 11: A5
      {0, false, {595.28, 841.89}},                    // printer default: A4 for a PDF
  };
  int n = 0;
  for (const auto& c : cases) {
    PrintRequest req = IssueSheet(list);
    req.paper = c.paper;
    req.landscape = c.landscape;
    const QByteArray name = QByteArray("paper") + QByteArray::number(n++) + ".pdf";
    const QList<Page> pages = RenderRequest(req, name.constData(), 1);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NEAR(pages[0].size.width(), c.size.width(), 0.6) << n;
    EXPECT_NEAR(pages[0].size.height(), c.size.height(), 0.6) << n;
  }
}

TEST_F(PrintRender, SubtotalLinesAndFooterPerPage) {
  MemoryTableSource list(kTitles, {});
  for (int i = 1; i <= 13; ++i) list.AppendRow({"", QStringLiteral("P%1").arg(i), "", "", "", "", "10"});
  PrintRequest req = IssueSheet(list);
  req.sumColumn = 6;
  const QList<Page> pages = RenderRequest(req, "subtotal.pdf", 3);
  ASSERT_EQ(pages.size(), 3);
  const char* sums[] = {"小计：60.00", "小计：60.00", "小计：10.00"};
  for (int n = 0; n < 3; ++n) {
    const QString text = pages[n].Text();
    EXPECT_TRUE(pages[n].Shows(sums[n])) << qPrintable(text);
    EXPECT_TRUE(pages[n].Shows("合计：130.00 （壹佰叁拾元整）")) << qPrintable(text);
    EXPECT_TRUE(pages[n].Shows("领用人签字:"));
  }
}

// A hand-built table for the geometry checks: two 30 mm columns, 10 mm rows,
// 10 mm margins.
ReportTable Grid(int rows) {
  ReportTable t;
  t.InsertColumns(1, 1);
  t.AppendRows(rows - 1);
  t.SetColumnWidth(1, 2, 300);
  t.SetRowHeight(1, rows, 100);
  PrintSettings s = t.GetPrintSettings();
  s.paper = 2;
  s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = 100;
  t.SetPrintSettings(s);
  return t;
}

TEST_F(PrintRender, TextWrapsInsideItsCell) {
  ReportTable t = Grid(2);
  t.SetRowHeight(1, 1, 300);
  t.SetFontName(1, 1, 1, 2, "宋体");
  t.SetFontHeight(1, 1, 1, 2, 40);
  t.SetCellText(1, 1, "北京澜岳科技发展有限责任公司出库");  // 16 × 4 mm in a 30 mm cell
  t.SetCellText(1, 2, "上行\r\n下行");
  ASSERT_EQ(RenderTableToPdf(t, Pdf("wrap.pdf")), 1);
  const QList<Page> pages = ReadPdf(Pdf("wrap.pdf"));
  ASSERT_EQ(pages.size(), 1);
  QString joined;
  QSet<int> lineTops;
  for (const Word& w : pages[0].words) {
    if (w.box.right() <= (10 + 30) * kPtPerMm + 1) {
      joined += w.text;
      lineTops.insert(qRound(w.box.top()));
    }
  }
  EXPECT_EQ(joined, "北京澜岳科技发展有限责任公司出库");
  EXPECT_GE(lineTops.size(), 2);
  const Word* up = pages[0].Find("上行");
  const Word* down = pages[0].Find("下行");
  ASSERT_TRUE(up && down);
  EXPECT_GT(down->box.top(), up->box.top() + 3 * kPtPerMm);  // one 4.6 mm line further down
  EXPECT_GT(up->box.left(), (10 + 30) * kPtPerMm);
}

// Darkness around a pixel of a 254 dpi rendering (1 px = 0.1 mm).
bool DarkNear(const QImage& img, int x, int y) {
  for (int dx = -3; dx <= 3; ++dx) {
    for (int dy = -3; dy <= 3; ++dy) {
      if (qGray(img.pixel(x + dx, y + dy)) < 128) return true;
    }
  }
  return false;
}

QImage Rasterise(const QString& pdf, const QString& stem) {
  Run("pdftoppm", {"-r", "254", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, stem});
  return QImage(stem + ".png");
}

TEST_F(PrintRender, BordersAsFlaggedAndMergedCellsWithoutInnerLines) {
  ReportTable t = Grid(3);
  t.SetBorders(2, 1, 1, 2, 0x3D);  // row 2: left, right, bottom, inner vertical
  t.MergeCells(3, 1, 1, 2);
  t.SetBorders(3, 1, 1, 2, 0x3D);
  ASSERT_EQ(RenderTableToPdf(t, Pdf("borders.pdf")), 1);
  const QImage img = Rasterise(Pdf("borders.pdf"), Pdf("borders"));
  ASSERT_FALSE(img.isNull());
  // Page origin at the 10 mm margins: x 100..700, rows at y 100, 200, 300, 400.
  EXPECT_TRUE(DarkNear(img, 100, 250));   // left edge of row 2
  EXPECT_TRUE(DarkNear(img, 400, 250));   // line between its cells
  EXPECT_TRUE(DarkNear(img, 700, 250));   // right edge
  EXPECT_TRUE(DarkNear(img, 250, 300));   // bottom edge
  EXPECT_FALSE(DarkNear(img, 250, 200));  // no top edge (row 1 has no lines)
  EXPECT_FALSE(DarkNear(img, 400, 150));  // row 1 has no lines at all
  EXPECT_FALSE(DarkNear(img, 400, 350));  // merged row 3: no inner line
  EXPECT_TRUE(DarkNear(img, 100, 350));
  EXPECT_TRUE(DarkNear(img, 700, 350));
  EXPECT_TRUE(DarkNear(img, 550, 400));
}

TEST_F(PrintRender, UnwritablePathFails) {
  const ReportTable t = Grid(2);
  EXPECT_EQ(RenderTableToPdf(t, dir_.filePath("missing/dir/x.pdf")), 0);
}

// Texts laid out with blanks in the Chinese Windows faces keep their places:
// the stand-in's blank, digits and Latin letters are half an em, ideographs one em.
TEST(PrintFonts, ChineseFacesKeepHalfEmLatinAdvances) {
  for (const QString& face :
       {QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("宋体-方正超大字符集"), QStringLiteral("仿宋"),
        QStringLiteral("楷体"), QStringLiteral("黑体"), QStringLiteral("幼圆")}) {
    for (const bool bold : {false, true}) {
      QFont font;
      font.setFamilies(FontFamiliesFor(face));
      font.setPixelSize(100);
      font.setBold(bold);
      font.setHintingPreference(QFont::PreferNoHinting);
      const QFontMetricsF m(font);
      const QString what = face + (bold ? " bold" : "");
      EXPECT_NEAR(m.horizontalAdvance(QString(77, ' ')), 77 * 50, 77 * 0.5) << qPrintable(what);
      EXPECT_NEAR(m.horizontalAdvance("2024:M6x"), 8 * 50, 8 * 0.5) << qPrintable(what);
      EXPECT_NEAR(m.horizontalAdvance("领用人签字"), 5 * 100, 5) << qPrintable(what);
    }
  }
}

TEST(PrintFonts, ChineseFacesResolveToInstalledFamilies) {
  for (const QString& face : {QStringLiteral("宋体"), QStringLiteral("幼圆"), QStringLiteral("")}) {
    const QStringList families = FontFamiliesFor(face);
    ASSERT_FALSE(families.isEmpty());
    EXPECT_TRUE(families.join(',').contains("CJK") || families.contains("SimSun") || families.contains("YouYuan"))
        << qPrintable(families.join(','));
  }
}

}  // namespace
}  // namespace jxc

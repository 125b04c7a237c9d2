// Labels and the issue sheet's number as printed: the PDF is rasterised with
// pdftoppm and the symbols on it are read back with zxing-cpp; what they say
// must be the numbers printed, on every label format.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
// zxing-cpp 1.4 gives the text as UTF-8 with this set (2.x always does).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <set>
#include <string>

#include "print/label_sheet.h"
#include "print/print_window.h"
#include "print/table_filler.h"
#include "print/table_renderer.h"
#include "print/table_source.h"
#include "support/scripted_dialogs.h"
#include "ui/stockout/issue_sheet.h"
#include "ui/transfer/transfer_sheet.h"

namespace jxc::test {
namespace {

struct Decoded {
  std::multiset<std::string> code128, qr;
};

// One symbol of the format in the image, "" when none is found. One at a
// time: zxing-cpp 1.4 trips over its own merging of several linear symbols.
std::string ReadOne(const QImage& image, ZXing::BarcodeFormat format) {
  const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                              int(image.bytesPerLine()));
  const auto hints = ZXing::DecodeHints().setFormats(format).setTryHarder(true).setMaxNumberOfSymbols(1);
  const ZXing::Result r = ZXing::ReadBarcode(view, hints);
  return r.isValid() ? r.text() : std::string();
}

// Every page of the PDF at `dpi`, each cell of the page (in millimetres from
// its top-left corner) read for a Code 128 and a QR symbol.
Decoded DecodePdf(const QString& pdf, const std::vector<QRectF>& cellsMm, int dpi = 300) {
  Decoded found;
  const QString prefix = QFileInfo(pdf).absolutePath() + QStringLiteral("/page");
  QProcess pdftoppm;
  pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), pdf, prefix});
  if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
    ADD_FAILURE() << "pdftoppm failed: " << pdftoppm.readAllStandardError().toStdString();
    return found;
  }
  const double pxPerMm = dpi / 25.4;
  const QDir dir(QFileInfo(pdf).absolutePath());
  for (const QString& name : dir.entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
    const QImage page = QImage(dir.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
    for (const QRectF& mm : cellsMm) {
      const QRect px = QRectF(mm.x() * pxPerMm, mm.y() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm)
                           .toAlignedRect()
                           .intersected(page.rect());
      const QImage cell = page.copy(px);
      if (std::string t = ReadOne(cell, ZXing::BarcodeFormat::Code128); !t.empty()) found.code128.insert(t);
      if (std::string t = ReadOne(cell, ZXing::BarcodeFormat::QRCode); !t.empty()) found.qr.insert(t);
    }
    QFile::remove(dir.filePath(name));
  }
  return found;
}

// The cells of a label grid.
std::vector<QRectF> Grid(int columns, int rows, double left, double top, double width, double height, double gapX) {
  std::vector<QRectF> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) cells.emplace_back(left + c * (width + gapX), top + r * height, width, height);
  return cells;
}

TEST(LabelsTest, EveryFormatPrintsNumbersThatScanBackAsThemselves) {
  // Numbers of 8 to 20 characters, as codes go.
  const std::vector<LabelItem> labels = {
      {QStringLiteral("P1001-08"), QStringLiteral("超五类网线"), QStringLiteral("CAT5E-305"), QStringLiteral("箱")},
      {QStringLiteral("JXC-0000000000000042"), QStringLiteral("网络摄像机"), QStringLiteral("DS-2CD"),
       QStringLiteral("台")},
      {QStringLiteral("6901234567892"), QStringLiteral("断路器"), QStringLiteral("DZ47-63 C16"), QStringLiteral("个")},
  };
  const std::multiset<std::string> numbers = {"P1001-08", "JXC-0000000000000042", "6901234567892"};
  const std::vector<QRectF> sheet3x8 = Grid(3, 8, 0, 0.5, 70, 37, 0);
  const std::vector<QRectF> sheet2x7 = Grid(2, 7, 4.65, 15.15, 99.1, 38.1, 2.5);
  const std::vector<QRectF> single = {QRectF(0, 0, 50, 30)};
  const struct Case {
    const char* what;
    LabelOptions options;
    const std::vector<QRectF>& cells;
    int pages;
    bool qr;
  } cases[] = {
      {"A4 3×8", {LabelFormat::A4Grid3x8, false}, sheet3x8, 1, false},
      {"A4 3×8 with QR", {LabelFormat::A4Grid3x8, true}, sheet3x8, 1, true},
      {"A4 2×7 with QR", {LabelFormat::A4Grid2x7, true}, sheet2x7, 1, true},
      {"50×30 mm, one label a page (no room for QR)", {LabelFormat::Single50x30, true}, single, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    EXPECT_EQ(ExportLabelsPdf(labels, c.options, pdf), c.pages);
    // The small label is rasterised finer, as a label printer's 300 dpi head would not need.
    const Decoded found = DecodePdf(pdf, c.cells, c.options.format == LabelFormat::Single50x30 ? 600 : 300);
    EXPECT_EQ(found.code128, numbers);
    EXPECT_EQ(found.qr, c.qr ? numbers : std::multiset<std::string>());
  }
}

TEST(LabelsTest, A4SheetsBreakAfterTheirLastLabel) {
  std::vector<LabelItem> labels;
  for (int i = 0; i < 25; ++i) labels.push_back({QStringLiteral("P%1-LABEL").arg(1000 + i), "n", "m", "u"});
  QTemporaryDir dir;
  EXPECT_EQ(ExportLabelsPdf(labels, {LabelFormat::A4Grid3x8, false}, dir.filePath("a.pdf")), 2);  // 24 + 1
  EXPECT_EQ(ExportLabelsPdf(labels, {LabelFormat::A4Grid2x7, false}, dir.filePath("b.pdf")), 2);  // 14 + 11
  const Decoded found = DecodePdf(dir.filePath("a.pdf"), Grid(3, 8, 0, 0.5, 70, 37, 0));
  EXPECT_EQ(found.code128.size(), 25u);
}

TEST(LabelsTest, EveryPageOfTheIssueSheetCarriesItsNumberAsCode128) {
  QStringList titles = {"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "出库数量", "备注", "指定项目"};
  QList<QStringList> rows;
  for (int i = 1; i <= 9; ++i)  // 8 lines a page: two pages
    rows << QStringList{QString::number(i), QStringLiteral("P%1").arg(1000 + i), "网线", "B", "M", "箱", "1", "",
                        "一号工程"};
  const MemoryTableSource list(titles, rows);
  const QString number = QStringLiteral("CK20240305-0007");
  const PreparedPrint prepared =
      PreparePrintTable(IssueSheetRequest(list, QStringLiteral("2024-03-05 10:00:00"), number));
  ASSERT_EQ(prepared.outcome, PrintOutcome::Ready);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
  ASSERT_EQ(RenderTableToPdf(prepared.table, pdf), 2);
  // The corner of the page beside the title.
  const std::vector<QRectF> corner = {QRectF(140, 0, 70, 30)};
  EXPECT_EQ(DecodePdf(pdf, corner).code128, (std::multiset<std::string>{number.toStdString(), number.toStdString()}));

  // A database without documents gives no number: no symbol either.
  const PreparedPrint without =
      PreparePrintTable(IssueSheetRequest(list, QStringLiteral("2024-03-05 10:00:00"), QString()));
  ASSERT_EQ(RenderTableToPdf(without.table, dir.filePath(QStringLiteral("plain.pdf"))), 2);
  EXPECT_TRUE(DecodePdf(dir.filePath(QStringLiteral("plain.pdf")), corner).code128.empty());
}

// The transfer sheet carries its number as Code 128 beside the title, as
// the issue sheet does: scanned into 单据查询 it opens the transfer.
TEST(LabelsTest, TheTransferSheetCarriesItsNumberAsCode128) {
  const MemoryTableSource lines({"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "数量"},
                                {{"1", "P1005", "无线AP", "华为", "AP4050", "台", "2"}});
  const QString number = QStringLiteral("DB20240305-0003");
  const PreparedPrint prepared =
      PreparePrintTable(TransferSheetRequest(lines, QStringLiteral("2024年3月5日10时0分0秒"), number, "北京", "宁波"));
  ASSERT_EQ(prepared.outcome, PrintOutcome::Ready);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("transfer.pdf"));
  ASSERT_EQ(RenderTableToPdf(prepared.table, pdf), 1);
  EXPECT_EQ(DecodePdf(pdf, {QRectF(140, 0, 70, 30)}).code128, (std::multiset<std::string>{number.toStdString()}));

  // The three signatures on one line, evenly spaced (pdftotext's word boxes, in points).
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
  std::vector<QPointF> at;
  for (const char* who : {"调出人签字:", "调入人签字:", "经办人签字:"}) {
    const auto m = QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>") +
                                      QRegularExpression::escape(QString::fromUtf8(who)) + QStringLiteral("<"))
                       .match(boxes);
    ASSERT_TRUE(m.hasMatch()) << who << "\n" << boxes.toStdString();
    at.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
  }
  EXPECT_NEAR(at[1].y(), at[0].y(), 1);
  EXPECT_NEAR(at[2].y(), at[0].y(), 1);
  EXPECT_GT(at[1].x() - at[0].x(), 100);  // apart, room to sign
  EXPECT_NEAR(at[2].x() - at[1].x(), at[1].x() - at[0].x(), 3);
}

// Text copied out of a label PDF is the text printed: digits and Latin
// letters of the numbers, and 无 rather than the radical that shares its glyph.
TEST(LabelsTest, TheLabelsTextLayerNamesWhatWasPrinted) {
  const std::vector<LabelItem> labels = {
      {QStringLiteral("S5735-L24T4S"), QStringLiteral("交换机"), QStringLiteral("S5735"), QStringLiteral("台")},
      {QStringLiteral("P1005"), QStringLiteral("无线AP"), QStringLiteral("AP4050DN"), QStringLiteral("个")},
  };
  for (const LabelFormat format : {LabelFormat::A4Grid3x8, LabelFormat::Single50x30}) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    ASSERT_GT(ExportLabelsPdf(labels, {format, false}, pdf), 0);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    SCOPED_TRACE(text.toStdString());
    for (const char* printed : {"S5735-L24T4S", "P1005", "无线AP", "交换机", "型号: AP4050DN"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(printed))) << printed;
  }
}

// The labels' preview opens as the sheets' does: over 90 % of the screen,
// with "退出" beside "导出PDF".
TEST(LabelsTest, ThePreviewOpensLikeTheSheetsPreview) {
  ScriptedDialogs dialogs;
  PreviewLabels({{QStringLiteral("P1005"), QStringLiteral("无线AP"), QStringLiteral("AP4050DN"), QStringLiteral("个")}},
                {LabelFormat::A4Grid3x8, false}, nullptr);
  ASSERT_EQ(dialogs.previews.size(), 1u);
  QPointer<QDialog> preview = dialogs.previews.front();
  const QRect screen = preview->screen()->availableGeometry();
  EXPECT_NEAR(preview->width(), screen.width() * PrintWindow::kPreviewShareOfScreen, 2);
  EXPECT_NEAR(preview->height(), screen.height() * PrintWindow::kPreviewShareOfScreen, 2);
  EXPECT_NE(preview->findChild<QAction*>(QStringLiteral("导出PDF")), nullptr);
  auto* quit = preview->findChild<QAction*>(QStringLiteral("退出"));
  ASSERT_NE(quit, nullptr);
  quit->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(preview.isNull());
}

}  // namespace
}  // namespace jxc::test

#include "print/label_sheet.h"

#include <QAction>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <memory>

#include "print/barcode.h"
#include "print/pdf_text_layer.h"
#include "print/print_window.h"
#include "print/table_renderer.h"
#include "ui/common/dialogs.h"

namespace jxc {
namespace {

// Where the labels sit on a page, in millimetres.
struct Grid {
  int columns, rows;
  double left, top, width, height, gapX, gapY;
};

Grid GridOf(LabelFormat format) {
  switch (format) {
    case LabelFormat::A4Grid3x8:
      return {3, 8, 0, 0.5, 70, 37, 0, 0};  // 24 labels of 70 × 37 mm
    case LabelFormat::A4Grid2x7:
      return {2, 7, 4.65, 15.15, 99.1, 38.1, 2.5, 0};  // 14 labels of 99.1 × 38.1 mm
    case LabelFormat::Single50x30:
      break;
  }
  return {1, 1, 0, 0, 50, 30, 0, 0};
}

void DrawLabel(QPainter& p, const QRectF& box, double pxPerMm, const LabelItem& label, bool qr, DrawnText* drawn) {
  const double pad = 2 * pxPerMm;
  const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
  QFont font;
  // The families the sheets use for 黑体: with them the PDF writer names every
  // glyph it embeds (with the plain CJK face the digits and some Latin letters
  // got shaped to glyphs it could not name, and copied text lost them).
  font.setFamilies(FontFamiliesFor(QStringLiteral("黑体")));
  const double titleHeight = std::min(4.0, box.height() / 9) * pxPerMm;
  const double lineHeight = titleHeight * 0.8;

  font.setPixelSize(std::max(1, int(titleHeight * 0.85)));
  font.setBold(true);
  p.setFont(font);
  QRectF line(inner.left(), inner.top(), inner.width(), titleHeight);
  p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(label.name, Qt::ElideRight, line.width()));

  font.setBold(false);
  font.setPixelSize(std::max(1, int(lineHeight * 0.85)));
  p.setFont(font);
  line.translate(0, titleHeight);
  line.setHeight(lineHeight);
  const QString details = QStringLiteral("型号: %1   单位: %2").arg(label.model, label.unit);
  p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(details, Qt::ElideRight, line.width()));

  // The rest: the symbols, the number under the bars.
  const QRectF symbols(inner.left(), line.bottom() + 0.5 * pxPerMm, inner.width(),
                       inner.bottom() - line.bottom() - 0.5 * pxPerMm);
  QRectF bars = symbols.adjusted(0, 0, 0, -lineHeight);
  // A label printer's small label has no room for both: the bars would get
  // too thin to scan, so it keeps the Code 128 alone.
  if (qr && box.width() >= 60 * pxPerMm) {
    const double side = std::min(symbols.height(), 16 * pxPerMm);
    DrawBarcode(p, QRectF(symbols.right() - side, symbols.center().y() - side / 2, side, side), label.num,
                Symbology::QrCode);
    bars.setRight(symbols.right() - side - 1 * pxPerMm);
  }
  const bool barsDrawn = DrawBarcode(p, bars, label.num, Symbology::Code128);
  const QRectF number(bars.left(), bars.bottom(), bars.width(), lineHeight);
  p.drawText(barsDrawn ? number : bars, Qt::AlignCenter, label.num);
  if (drawn) {
    // Elided texts draw "…" besides what they keep.
    drawn->AddText(label.name + label.num + details + QStringLiteral("…"));
    drawn->AddFont(font);
    font.setBold(true);
    drawn->AddFont(font);
  }
}

// Keeps the printer and the labels as long as the preview is open.
class LabelPreview : public QObject {
 public:
  LabelPreview(std::vector<LabelItem> labels, LabelOptions options, QWidget* parent)
      : labels_(std::move(labels)), options_(options), printer_(QPrinter::HighResolution) {
    ApplyLabelPage(options_.format, printer_);
    preview_ = new QPrintPreviewDialog(&printer_, parent);
    preview_->setObjectName(QStringLiteral("打印预览"));
    preview_->setWindowTitle(QStringLiteral("打印预览"));
    preview_->setModal(false);
    setParent(preview_);
    connect(preview_, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PaintLabels(printer); });
    connect(preview_, &QDialog::finished, preview_, &QObject::deleteLater);
    auto* pdf = new QAction(QStringLiteral("导出PDF"), preview_);
    pdf->setObjectName(QStringLiteral("导出PDF"));
    connect(pdf, &QAction::triggered, this, [this] { ExportFromPreview(); });
    auto* quit = new QAction(QStringLiteral("退出"), preview_);
    quit->setObjectName(QStringLiteral("退出"));
    connect(quit, &QAction::triggered, preview_, &QDialog::reject);
    TranslatePreviewActions(preview_);
    if (QToolBar* bar = preview_->findChild<QToolBar*>()) {
      bar->addSeparator();
      bar->addAction(pdf);
      bar->addAction(quit);
    } else {
      preview_->addAction(pdf);
      preview_->addAction(quit);
    }
    FitPreviewToScreen(preview_, parent);
    dialogs().ShowPreview(preview_);
  }

 private:
  // The print dialog's "print to file" writes a PDF through Qt's writer: its
  // text layer is repaired as the export's is.
  void PaintLabels(QPrinter* printer) {
    const bool toPdfFile = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty() &&
                           printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Pdf;
    DrawnText drawn;
    const int pages = RenderLabels(labels_, options_, *printer, toPdfFile ? &drawn : nullptr);
    if (toPdfFile && pages > 0) RepairPdfTextLayer(printer->outputFileName(), drawn);
  }

  void ExportFromPreview() {
    const QString path = dialogs().SaveFile(preview_, QStringLiteral("导出PDF"), QStringLiteral("PDF文件|*.pdf"),
                                            QStringLiteral("pdf"), QString());
    if (path.isEmpty()) return;
    if (ExportLabelsPdf(labels_, options_, path) == 0)
      dialogs().Message(preview_, QStringLiteral("无法写入文件：") + path, QStringLiteral("失败"), MsgIcon::Stop);
  }

  std::vector<LabelItem> labels_;
  LabelOptions options_;
  QPrinter printer_;
  QPointer<QPrintPreviewDialog> preview_;
};

}  // namespace

QStringList LabelFormatNames() {
  return {QStringLiteral("A4 标签纸 3×8"), QStringLiteral("A4 标签纸 2×7"), QStringLiteral("标签打印机 50×30mm")};
}

void ApplyLabelPage(LabelFormat format, QPrinter& printer) {
  const QPageSize size = format == LabelFormat::Single50x30
                             ? QPageSize(QSizeF(50, 30), QPageSize::Millimeter, QStringLiteral("50x30mm"))
                             : QPageSize(QPageSize::A4);
  printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  printer.setFullPage(true);
}

int RenderLabels(const std::vector<LabelItem>& labels, const LabelOptions& options, QPrinter& printer,
                 DrawnText* drawn) {
  if (labels.empty()) return 0;
  QPainter p;
  if (!p.begin(&printer)) return 0;
  const double pxPerMm = printer.resolution() / 25.4;
  const Grid g = GridOf(options.format);
  const int perPage = g.columns * g.rows;
  int pages = 1;
  for (size_t i = 0; i < labels.size(); ++i) {
    const int slot = int(i % size_t(perPage));
    if (i > 0 && slot == 0) {
      printer.newPage();
      ++pages;
    }
    const int column = slot % g.columns;
    const int row = slot / g.columns;
    const QRectF box((g.left + column * (g.width + g.gapX)) * pxPerMm, (g.top + row * (g.height + g.gapY)) * pxPerMm,
                     g.width * pxPerMm, g.height * pxPerMm);
    DrawLabel(p, box, pxPerMm, labels[i], options.qrCode, drawn);
  }
  p.end();
  return pages;
}

int ExportLabelsPdf(const std::vector<LabelItem>& labels, const LabelOptions& options, const QString& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  ApplyLabelPage(options.format, printer);
  DrawnText drawn;
  const int pages = RenderLabels(labels, options, printer, &drawn);
  // The painter has ended: the file is complete. Only copying text out of it would suffer without this.
  if (pages > 0) RepairPdfTextLayer(path, drawn);
  return pages;
}

void PreviewLabels(const std::vector<LabelItem>& labels, const LabelOptions& options, QWidget* parent) {
  new LabelPreview(labels, options, parent);  // owned by its preview dialog
}

}  // namespace jxc

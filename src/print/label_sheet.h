#pragma once
// Product labels: the product number as Code 128 (and, if asked, as a QR
// code beside it, on the A4 sheets), the number, name, model and unit as text. On A4 label
// sheets (3 × 8 or 2 × 7 labels) or one label per page on a label printer
// (50 × 30 mm). Preview and PDF export as for the issue sheet.
#include <QString>
#include <vector>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace jxc {

class DrawnText;

struct LabelItem {
  QString num, name, model, unit;
};

enum class LabelFormat { A4Grid3x8, A4Grid2x7, Single50x30 };

struct LabelOptions {
  LabelFormat format = LabelFormat::A4Grid3x8;
  bool qrCode = false;
};

// The captions of the formats, in LabelFormat order.
QStringList LabelFormatNames();

// Sets the printer's page for the format (A4 portrait or 50 × 30 mm).
void ApplyLabelPage(LabelFormat format, QPrinter& printer);

// Draws every label onto the printer, page after page; returns the pages drawn.
// `drawn`, when given, learns the texts painted and their fonts.
int RenderLabels(const std::vector<LabelItem>& labels, const LabelOptions& options, QPrinter& printer,
                 DrawnText* drawn = nullptr);

// Writes the labels to a PDF file, its text layer naming the characters
// printed; returns the pages written (0 on failure).
int ExportLabelsPdf(const std::vector<LabelItem>& labels, const LabelOptions& options, const QString& path);

// Opens the print preview "打印预览" of the labels (with "导出PDF" and "退出"),
// modeless, over most of the screen as the sheets' preview.
void PreviewLabels(const std::vector<LabelItem>& labels, const LabelOptions& options, QWidget* parent);

}  // namespace jxc

#pragma once
// Paints a ReportTable onto any paged device (printer, PDF writer): the head
// rows on top of every page, then the page's body rows, borders as flagged,
// merged cells spanning, wrapped text, and the page numbers.
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "print/pdf_text_layer.h"
#include "print/report_table.h"

class QPagedPaintDevice;

namespace jxc {

// The paper a code stands for; an invalid QPageSize for 0 (printer default)
// and for unknown codes. 4 and 5 are the JIS B sizes and 16K / 32K the sizes
// of the Chinese trade (184 × 260 mm, 130 × 184 mm).
QPageSize PaperSize(int paperCode);
// The dot-matrix printers' continuous paper of the three-part issue forms,
// 241 × 140 mm (9½ × 5½ in), fed sideways: a code of this program's own,
// beyond those the table component knows (1 to 16, 1000 and above).
inline constexpr int kPaperContinuous241x140 = 241;

// Paper, orientation and margins of the settings. The printer-default code
// keeps the device's current paper (A4 for a fresh PDF writer).
void ApplyPageLayout(const PrintSettings& settings, QPagedPaintDevice& device);

// Body rows (1-based, inclusive) printed on one page below the head rows.
struct PageSpan {
  int firstRow = 0;
  int lastRow = -1;  // lastRow < firstRow: a page with the head rows only
  bool operator==(const PageSpan&) const = default;
};

// Splits the body rows into pages: at most rowsPerPage rows a page (no limit
// when 0), and never more than fit into bodyHeight (tenths of a millimetre,
// the page's printable height less the head rows); every page gets at least
// one row so that an oversized row cannot stall the printout.
QList<PageSpan> Paginate(const ReportTable& table, double bodyHeight);
// The same with the rows' heights as painted (indexed by row, in the unit of
// bodyHeight) instead of the table's own.
QList<PageSpan> Paginate(const ReportTable& table, const std::vector<double>& rowHeights, double bodyHeight);

// Installed font families to use for a face name: the face itself when it is
// installed, its usual Windows alias, then a stand-in: for the Chinese Windows
// faces with half-em Latin letters, digits and blanks (宋体, 仿宋, 楷体, 黑体 …) a
// CJK family with the same half-em advances, so that texts spaced out with
// blanks keep their layout; then CJK families of the same kind (serif for
// 宋体-like faces, sans otherwise) so that Chinese text always has glyphs.
QStringList FontFamiliesFor(const QString& face);

// The page number text of page `page` (1-based) out of `pages`: "第 n 页 共 m 页".
QString PageNumberText(int page, int pages);

// Paints every page onto the device using the device's current page layout;
// returns the number of pages, 0 when the device could not be painted on.
// `drawn`, when given, learns every text painted and its fonts.
int RenderTable(const ReportTable& table, QPagedPaintDevice& device, DrawnText* drawn = nullptr);

// Writes the table to a PDF file with the table's own paper, orientation and
// margins, its text layer naming the characters printed. Returns the number
// of pages, 0 on failure (file not writable).
int RenderTableToPdf(const ReportTable& table, const QString& filePath);

}  // namespace jxc

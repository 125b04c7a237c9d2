#pragma once
// Writes a table of texts to an .xlsx workbook: the first worksheet gets one
// header row with the column titles and one row per table row; every cell is
// a text cell with the number format "@", so 000123 and timestamps stay texts.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace jxc {

struct TextTable {
  QStringList titles;  // one per column
  int rowCount = 0;
  // Text of a cell (0-based row and column).
  std::function<QString(int row, int column)> cell;
  // Columns whose whole-number cells are written as numbers (the reports,
  // whose figures are summed on); every other cell stays text.
  QList<int> numberColumns;
};

struct WorkbookResult {
  bool ok = false;
  bool cancelled = false;  // the progress callback asked to stop
  QString error;           // why it failed (empty when ok or cancelled)
};

// Called after each batch of rows with the number of rows written so far;
// returning false cancels the export.
using ExportProgress = std::function<bool(int rowsWritten)>;

// Rows between two progress calls.
inline constexpr int kExportProgressStep = 500;

// Writes the workbook to a temporary file beside `path` (libxlsxwriter in its
// constant-memory mode) and renames it into place when complete: a failure or
// a cancel leaves an existing file at `path` as it was and no stray file.
WorkbookResult WriteTextWorkbook(const QString& path, const TextTable& table, const ExportProgress& progress = {});

}  // namespace jxc

/*
 * Implements the printable table as rows that each hold one cell per entry of widths_, with merged
 * ranges kept in a list beside them. Clip, At and ForRange turn 1-based positions into vector
 * indexes and drop positions outside the table, and every setter goes through them. SaveTemplate
 * and LoadTemplate write and read the same field order with QDataStream. LoadTemplate fills a
 * scratch table and copies it over only when every part was read.
 */
#include "print/report_table.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace jxc {

namespace {
// LoadTemplate refuses bytes whose first two fields differ from these, so a changed byte layout
// needs a new version.
constexpr quint32 kTemplateMagic = 0x4A584354;  // "JXCT"
constexpr quint16 kTemplateVersion = 1;
// Guards against absurd sizes in damaged template bytes.
constexpr qint32 kMaxTemplateCells = 50'000'000;
}  // namespace

// Starts with one row of one cell, so every row holds as many cells as widths_ has entries.
ReportTable::ReportTable() {
  defaultFont_.fontName = QStringLiteral("宋体");
  defaultFont_.fontHeight = 40;
  widths_.assign(1, defaultColumnWidth_);
  rows_.push_back(Row{defaultRowHeight_, std::vector<Cell>(1, Cell{QString(), defaultFont_})});
}

// Example: with 10 rows, row 8 and rows 5 give rows = min(5, 10 - 8 + 1) = 3. A count of 0 or less
// is refused like a start outside the table.
bool ReportTable::Clip(int& row, int& column, int& rows, int& columns) const {
  if (row < 1 || row > RowCount() || column < 1 || column > ColumnCount()) return false;
  if (rows < 1 || columns < 1) return false;
  rows = std::min(rows, RowCount() - row + 1);
  columns = std::min(columns, ColumnCount() - column + 1);
  return true;
}

ReportTable::Cell* ReportTable::At(int row, int column) {
  if (row < 1 || row > RowCount() || column < 1 || column > ColumnCount()) return nullptr;
  return &rows_[row - 1].cells[column - 1];
}

const ReportTable::Cell* ReportTable::At(int row, int column) const {
  if (row < 1 || row > RowCount() || column < 1 || column > ColumnCount()) return nullptr;
  return &rows_[row - 1].cells[column - 1];
}

// Hands the 1-based row and column to apply, so SetBorders can tell outer cells from inner ones.
template <typename F>
void ReportTable::ForRange(int row, int column, int rows, int columns, F&& apply) {
  if (!Clip(row, column, rows, columns)) return;
  for (int r = row; r < row + rows; ++r) {
    std::vector<Cell>& cells = rows_[r - 1].cells;
    for (int c = column; c < column + columns; ++c) apply(cells[c - 1], r, c);
  }
}

// New rows get the current column count, the default height and the default format; a count of 0
// or less adds nothing.
void ReportTable::AppendRows(int count) {
  for (int i = 0; i < count; ++i) {
    rows_.push_back(Row{defaultRowHeight_, std::vector<Cell>(widths_.size(), Cell{QString(), defaultFont_})});
  }
}

// Widths and every row's cells are inserted together to keep the cell count equal to the column
// count.
void ReportTable::InsertColumns(int position, int count) {
  if (position < 1 || position > ColumnCount() + 1 || count < 1) return;
  widths_.insert(widths_.begin() + (position - 1), count, defaultColumnWidth_);
  for (Row& r : rows_) {
    r.cells.insert(r.cells.begin() + (position - 1), count, Cell{QString(), defaultFont_});
  }
  // Ranges right of the insertion move; ranges spanning it grow.
  for (CellRange& m : merges_) {
    // Example: a merge at column 3 over 2 columns covers 3 and 4. Inserting 2 columns at 4 makes
    // it span 4 columns (3 to 6). Inserting at 3 moves it to column 5.
    if (m.column >= position) {
      m.column += count;
    } else if (m.LastColumn() >= position) {
      m.columns += count;
    }
  }
}

// Any merge touching the clipped range is removed. A 1×1 range adds no new merge, so it only
// unmerges.
void ReportTable::MergeCells(int row, int column, int rows, int columns) {
  if (!Clip(row, column, rows, columns)) return;
  const CellRange range{row, column, rows, columns};
  merges_.removeIf([&](const CellRange& m) { return m.Intersects(range); });
  if (rows > 1 || columns > 1) merges_.append(range);
}

void ReportTable::SetCellText(int row, int column, const QString& text) {
  if (Cell* cell = At(row, column)) cell->text = text;
}

// A single column 1 is passed so that Clip checks only the rows; a negative height becomes 0.
void ReportTable::SetRowHeight(int firstRow, int rows, int height) {
  int columns = 1, column = 1;
  if (!Clip(firstRow, column, rows, columns)) return;
  for (int r = firstRow; r < firstRow + rows; ++r) rows_[r - 1].height = std::max(0, height);
}

void ReportTable::SetColumnWidth(int firstColumn, int columns, int width) {
  int row = 1, rows = 1;
  if (!Clip(row, firstColumn, rows, columns)) return;
  for (int c = firstColumn; c < firstColumn + columns; ++c) widths_[c - 1] = std::max(0, width);
}

void ReportTable::SetFontName(int row, int column, int rows, int columns, const QString& face) {
  ForRange(row, column, rows, columns, [&](Cell& cell, int, int) { cell.format.fontName = face; });
}

void ReportTable::SetFontHeight(int row, int column, int rows, int columns, int height) {
  ForRange(row, column, rows, columns, [&](Cell& cell, int, int) { cell.format.fontHeight = std::max(0, height); });
}

void ReportTable::SetFontStyle(int row, int column, int rows, int columns, int styleBits) {
  // Only the four FontStyleBits are kept.
  ForRange(row, column, rows, columns, [&](Cell& cell, int, int) { cell.format.fontStyle = styleBits & 0x0F; });
}

void ReportTable::SetAlignment(int row, int column, int rows, int columns, int code) {
  // Codes above 9 or below 0 are ignored; 0 puts a cell back to "never set".
  if (code < 0 || code > 9) return;
  ForRange(row, column, rows, columns, [&](Cell& cell, int, int) { cell.format.alignment = code; });
}

void ReportTable::SetBorders(int row, int column, int rows, int columns, int flags) {
  // Clipped here so that lastRow and lastColumn match the cells ForRange visits, because ForRange
  // clips the same way again.
  if (!Clip(row, column, rows, columns)) return;
  const int lastRow = row + rows - 1;
  const int lastColumn = column + columns - 1;
  // Example: flags kBorderGrid on a 2×2 range gives every cell all four edges; kBorderLeft |
  // kBorderTop alone marks only the left column's left edges and the top row's top edges.
  ForRange(row, column, rows, columns, [&](Cell& cell, int r, int c) {
    int& e = cell.format.edges;
    if ((flags & kBorderLeft) && c == column) e |= kEdgeLeft;
    if ((flags & kBorderRight) && c == lastColumn) e |= kEdgeRight;
    if ((flags & kBorderTop) && r == row) e |= kEdgeTop;
    if ((flags & kBorderBottom) && r == lastRow) e |= kEdgeBottom;
    if (flags & kBorderInnerVertical) {
      if (c > column) e |= kEdgeLeft;
      if (c < lastColumn) e |= kEdgeRight;
    }
    if (flags & kBorderInnerHorizontal) {
      if (r > row) e |= kEdgeTop;
      if (r < lastRow) e |= kEdgeBottom;
    }
  });
}

void ReportTable::SetHeadRows(int count) {
  int head = std::clamp(count, 0, RowCount());
  bool grown = true;
  // Repeats until nothing grows, because one extension can reach another merge. Head 1 with merges
  // over rows 1–3 and 3–5 ends at 5.
  while (grown) {
    grown = false;
    for (const CellRange& m : merges_) {
      if (m.rows > 1 && m.row <= head && m.LastRow() > head) {
        head = m.LastRow();
        grown = true;
      }
    }
  }
  headRows_ = head;
}

QString ReportTable::CellText(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell ? cell->text : QString();
}

CellFormat ReportTable::Format(int row, int column) const {
  const Cell* cell = At(row, column);
  return cell ? cell->format : defaultFont_;
}

int ReportTable::RowHeight(int row) const {
  if (row < 1 || row > RowCount()) return 0;
  return rows_[row - 1].height;
}

int ReportTable::ColumnWidth(int column) const {
  if (column < 1 || column > ColumnCount()) return 0;
  return widths_[column - 1];
}

// The first listed merge that contains the cell wins. A cell outside the table still gets its own
// 1×1 range.
CellRange ReportTable::RangeAt(int row, int column) const {
  for (const CellRange& m : merges_) {
    if (m.Contains(row, column)) return m;
  }
  return CellRange{row, column, 1, 1};
}

int ReportTable::TotalWidth() const {
  int total = 0;
  for (int w : widths_) total += w;
  return total;
}

// Template bytes: magic, version, then every part of the table in a fixed order.
QByteArray ReportTable::SaveTemplate() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // The stream version is fixed so that strings and figures keep one byte form.
  out.setVersion(QDataStream::Qt_6_4);
  out << kTemplateMagic << kTemplateVersion;
  out << qint32(settings_.paper) << settings_.landscape << qint32(settings_.marginLeft) << qint32(settings_.marginTop)
      << qint32(settings_.marginRight) << qint32(settings_.marginBottom) << qint32(settings_.rowsPerPage)
      << qint32(settings_.pageNumberPosition) << qint32(settings_.zoom);
  out << defaultFont_.fontName << qint32(defaultFont_.fontHeight) << qint32(defaultRowHeight_)
      << qint32(defaultColumnWidth_) << qint32(headRows_);
  // Each row's cell count is not written: loading reads ncols cells for every row. The page
  // barcode is not stored.
  out << qint32(widths_.size());
  for (int w : widths_) out << qint32(w);
  out << qint32(rows_.size());
  for (const Row& r : rows_) {
    out << qint32(r.height);
    for (const Cell& c : r.cells) {
      out << c.text << c.format.fontName << qint32(c.format.fontHeight) << qint32(c.format.fontStyle)
          << qint32(c.format.alignment) << qint32(c.format.edges);
    }
  }
  out << qint32(merges_.size());
  for (const CellRange& m : merges_) {
    out << qint32(m.row) << qint32(m.column) << qint32(m.rows) << qint32(m.columns);
  }
  return bytes;
}

bool ReportTable::LoadTemplate(const QByteArray& bytes) {
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_4);
  quint32 magic = 0;
  quint16 version = 0;
  in >> magic >> version;
  if (in.status() != QDataStream::Ok || magic != kTemplateMagic || version != kTemplateVersion) {
    return false;
  }
  // Everything is read into t, so each early return leaves this table as it was.
  ReportTable t;
  qint32 paper, ml, mt, mr, mb, rpp, pnp, zoom, fh, drh, dcw, head, ncols, nrows, nmerges;
  bool landscape = false;
  in >> paper >> landscape >> ml >> mt >> mr >> mb >> rpp >> pnp >> zoom;
  in >> t.defaultFont_.fontName >> fh >> drh >> dcw >> head >> ncols;
  // A template needs at least one column.
  if (in.status() != QDataStream::Ok || ncols < 1 || ncols > 100000) return false;
  t.settings_ = PrintSettings{paper, landscape, ml, mt, mr, mb, rpp, pnp, zoom};
  t.defaultFont_.fontHeight = fh;
  t.defaultRowHeight_ = drh;
  t.defaultColumnWidth_ = dcw;
  t.widths_.assign(ncols, 0);
  for (int& w : t.widths_) {
    qint32 v;
    in >> v;
    w = v;
  }
  in >> nrows;
  // Every stored cell takes at least 24 bytes (two text lengths, four figures):
  // damaged counts are caught before anything is allocated for them.
  if (in.status() != QDataStream::Ok || nrows < 1 || qint64(nrows) * ncols > kMaxTemplateCells ||
      qint64(nrows) * ncols * 24 > bytes.size()) {
    return false;
  }
  // Each row is sized and filled here; ncols and nrows were checked above, so the allocation is
  // bounded.
  t.rows_.assign(nrows, Row{0, {}});
  for (Row& r : t.rows_) {
    qint32 h;
    in >> h;
    r.height = h;
    r.cells.resize(ncols);
    for (Cell& c : r.cells) {
      qint32 cfh, style, align, edges;
      in >> c.text >> c.format.fontName >> cfh >> style >> align >> edges;
      c.format.fontHeight = cfh;
      c.format.fontStyle = style;
      c.format.alignment = align;
      c.format.edges = edges;
    }
    // Status is checked per row, so truncated bytes stop the read at that row.
    if (in.status() != QDataStream::Ok) return false;
  }
  in >> nmerges;
  if (in.status() != QDataStream::Ok || nmerges < 0) return false;
  for (qint32 i = 0; i < nmerges; ++i) {
    qint32 r, c, rs, cs;
    in >> r >> c >> rs >> cs;
    if (in.status() != QDataStream::Ok) return false;
    const CellRange m{r, c, rs, cs};
    // Each stored merge must start at 1 or above and end inside the stored rows and columns.
    if (r < 1 || c < 1 || rs < 1 || cs < 1 || m.LastRow() > nrows || m.LastColumn() > ncols) {
      return false;
    }
    t.merges_.append(m);
  }
  // The head count is only cut to the row count; it is not extended over merges the way
  // SetHeadRows extends it.
  t.headRows_ = std::clamp<int>(head, 0, nrows);
  *this = std::move(t);
  return true;
}

const QByteArray& BuiltInTemplate() {
  // Built once, on the first call, from a default-constructed table.
  static const QByteArray bytes = ReportTable().SaveTemplate();
  return bytes;
}

}  // namespace jxc

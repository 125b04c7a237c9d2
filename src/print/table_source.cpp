/*
 * Implements the in-memory sources and the adapter that lets the print engine read a grid as a
 * list. MemoryTableSource answers from its own title and row lists. MemoryGrid grows to fit
 * whatever SetCell writes. GridAsTable shifts every data row down by one, so the grid's row 0
 * serves as the titles. Reads outside the data return empty strings because QList::value yields a
 * default QString for any index out of range.
 */
#include "print/table_source.h"

#include <algorithm>

namespace jxc {

// Base default for sources that know no designed widths.
int TableSource::ColumnWidth(int) const { return 0; }

MemoryTableSource::MemoryTableSource(QStringList titles, QList<QStringList> rows)
    : titles_(std::move(titles)), rows_(std::move(rows)) {}

int MemoryTableSource::RowCount() const { return static_cast<int>(rows_.size()); }

int MemoryTableSource::ColumnCount() const { return static_cast<int>(titles_.size()); }

QString MemoryTableSource::Text(int row, int column) const {
  if (row < 0 || row >= rows_.size()) return QString();
  return rows_.at(row).value(column);
}

QString MemoryTableSource::ColumnTitle(int column) const { return titles_.value(column); }

void MemoryGrid::SetCell(int row, int column, const QString& text) {
  if (row < 0 || column < 0) return;
  while (rows_.size() <= row) rows_.append(QStringList());
  QStringList& cells = rows_[row];
  while (cells.size() <= column) cells.append(QString());
  cells[column] = text;
}

int MemoryGrid::RowCount() const { return static_cast<int>(rows_.size()); }

int MemoryGrid::ColumnCount() const {
  // Rows may be ragged, so the widest row sets the column count.
  qsizetype widest = 0;
  for (const QStringList& r : rows_) widest = std::max(widest, r.size());
  return static_cast<int>(widest);
}

QString MemoryGrid::Cell(int row, int column) const {
  if (row < 0 || row >= rows_.size()) return QString();
  return rows_.at(row).value(column);
}

// Leaves out the title row; the clamp gives 0 rather than -1 for an empty grid.
int GridAsTable::RowCount() const { return std::max(0, grid_.RowCount() - 1); }

int GridAsTable::ColumnCount() const { return grid_.ColumnCount(); }

QString GridAsTable::Text(int row, int column) const {
  // Without this check, row -1 would map to grid row 0 and return a title as data.
  if (row < 0) return QString();
  return grid_.Cell(row + 1, column);
}

QString GridAsTable::ColumnTitle(int column) const { return grid_.Cell(0, column); }

}  // namespace jxc

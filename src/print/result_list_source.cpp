/*
 * Adapts a ResultList to TableSource by forwarding each query; titles and widths are range-checked
 * here, so a column outside 0..ColumnCount()-1 gets an empty title or zero width.
 */
#include "print/result_list_source.h"

#include "ui/common/result_list.h"

namespace jxc {

int ResultListSource::RowCount() const { return list_.RowCount(); }

int ResultListSource::ColumnCount() const { return list_.ColumnCount(); }

QString ResultListSource::Text(int row, int column) const { return list_.Cell(row, column); }

QString ResultListSource::ColumnTitle(int column) const {
  if (column < 0 || column >= list_.ColumnCount()) return QString();
  return list_.ColumnTitle(column);
}

int ResultListSource::ColumnWidth(int column) const {
  if (column < 0 || column >= list_.ColumnCount()) return 0;
  return list_.ColumnWidth(column);
}

}  // namespace jxc

#pragma once
// Sources the print engine reads its rows from: a list-style table (every row
// is data, titles come from the column headers) and the "advanced grid" form
// (row 0 holds the titles, rows 1 … count-1 the data).
#include <QList>
#include <QString>
#include <QStringList>

namespace jxc {

// List-style source; rows and columns are 0-based.
class TableSource {
 public:
  virtual ~TableSource() = default;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  // "" outside the rows or columns.
  virtual QString Text(int row, int column) const = 0;
  // "" outside the columns.
  virtual QString ColumnTitle(int column) const = 0;
  // Designed width in pixels, 0 when unknown or hidden.
  virtual int ColumnWidth(int column) const;
};

// Advanced-grid source: row 0 holds the column titles.
class GridSource {
 public:
  virtual ~GridSource() = default;
  // Includes the title row.
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  // "" outside the grid.
  virtual QString Cell(int row, int column) const = 0;
};

// An in-memory list-style source.
class MemoryTableSource : public TableSource {
 public:
  MemoryTableSource() = default;
  MemoryTableSource(QStringList titles, QList<QStringList> rows);

  void SetTitles(QStringList titles) { titles_ = std::move(titles); }
  void AppendRow(QStringList cells) { rows_.append(std::move(cells)); }

  int RowCount() const override;
  int ColumnCount() const override;
  QString Text(int row, int column) const override;
  QString ColumnTitle(int column) const override;

 private:
  QStringList titles_;
  QList<QStringList> rows_;
};

// The simple in-memory advanced grid: a list of rows, the first of which are the titles.
class MemoryGrid : public GridSource {
 public:
  MemoryGrid() = default;
  explicit MemoryGrid(QList<QStringList> rows) : rows_(std::move(rows)) {}

  void AppendRow(QStringList cells) { rows_.append(std::move(cells)); }
  void SetCell(int row, int column, const QString& text);

  int RowCount() const override;
  int ColumnCount() const override;
  QString Cell(int row, int column) const override;

 private:
  QList<QStringList> rows_;
};

// Presents a grid as a list-style source: data row r is grid row r + 1 and the
// titles are the grid's row 0.
class GridAsTable : public TableSource {
 public:
  explicit GridAsTable(const GridSource& grid) : grid_(grid) {}
  int RowCount() const override;
  int ColumnCount() const override;
  QString Text(int row, int column) const override;
  QString ColumnTitle(int column) const override;

 private:
  const GridSource& grid_;
};

}  // namespace jxc

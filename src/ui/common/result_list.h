#pragma once
// The report-style result list ("超级列表框"), backed by a model so that a
// million rows append and display without freezing.
#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <vector>

namespace jxc {

class ColumnFit;
class ResultListModel;

class ResultList : public QTableView {
  Q_OBJECT
 public:
  explicit ResultList(QWidget* parent = nullptr);
  ~ResultList() override;

  // Columns: a title, a pixel width (0 hides a column that still carries data)
  // and an alignment. Returns the column index. Shown, the columns share the
  // list's width in proportion to these widths, each wide enough for its
  // title and the texts in view (column_fit.h).
  int AddColumn(const QString& title, int width, Qt::Alignment alignment = Qt::AlignLeft);
  int ColumnCount() const;
  QString ColumnTitle(int column) const;
  int ColumnWidth(int column) const;  // the designed width (0 for hidden columns)
  Qt::Alignment ColumnAlignment(int column) const;

  // Appends a row (cells beyond the given ones empty); returns its 0-based index.
  int AppendRow(const QStringList& cells = QStringList());
  int RowCount() const;
  // "" outside the rows or columns.
  QString Cell(int row, int column) const;
  // Ignored outside the rows or columns.
  void SetCell(int row, int column, const QString& text);
  // A whole row's texts.
  QStringList Row(int row) const;

  int SelectedRow() const;  // -1 when none
  void SelectRow(int row);  // -1 clears the selection
  void DeleteRow(int row);
  void DeleteAllRows();
  // First row from `from` on whose cell in `column` equals text byte for byte; -1 when none.
  int FindRow(int column, const QString& text, int from = 0) const;

  // A row's background (an invalid colour: the view's own); selection still
  // paints over it. Follows its row when rows before it are deleted.
  void SetRowBackground(int row, const QColor& color);
  QColor RowBackground(int row) const;  // invalid when none
  // Gives all the rows named (in any order) the same background with one
  // change notice for them all; rows outside the list are ignored.
  void SetRowBackgrounds(const std::vector<int>& rows, const QColor& color);

  // The "序号" column: after an append it holds the row count; Renumber writes 1 … n.
  void SetSerialColumn(int column);  // -1: none
  int SerialColumn() const;
  void Renumber();

  // Appends many rows at once (faster than AppendRow one by one).
  void AppendRows(QList<QStringList> rows);
  // Appends rows as a producer hands them over, straight into the list's own
  // storage, with one insertion notice at the end: `fill` is given a function
  // to call with each row's cells.
  using RowSink = std::function<void(const QString* cells, int count)>;
  void AppendStreamed(const std::function<void(const RowSink&)>& fill);

 Q_SIGNALS:
  // A row was double-clicked with the left button (row -1 when below the rows).
  void RowDoubleClicked(int row);
  // The right button was released over the list; pointer in global coordinates.
  void ContextMenuWanted(int row, const QPoint& globalPointer);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ResultListModel* model_;
  ColumnFit* fit_ = nullptr;  // the columns take the list's width
  int serialColumn_ = -1;
};

}  // namespace jxc

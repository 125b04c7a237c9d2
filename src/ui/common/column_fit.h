#pragma once
// Columns that take the room their list gets: each column is at least as
// wide as its title and the texts of the rows in view, the rest of the room is
// shared out in proportion to the widths the form gives, so that a list fills
// its width at any window size and no text in view is cut off. Where the room
// is short the columns wider than their texts give way first. Once the
// operator drags a column's edge, his widths stay.
#include <QObject>
#include <functional>
#include <vector>

class QTableView;
class QWidget;

namespace jxc {

class ColumnFit : public QObject {
 public:
  // `designWidth(column)`: the width the form gives the column (0: hidden).
  // The view has its model already.
  ColumnFit(QTableView* view, std::function<int(int)> designWidth);

  // Fits the columns once the events queued now are handled (rows added one
  // by one are measured once).
  void Schedule();
  void FitNow();

  // The widths for `room` pixels: need[c] the text's, design[c] the form's
  // (0: hidden, stays 0).
  static std::vector<int> Share(const std::vector<int>& need, const std::vector<int>& design, int room);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Need(int column, int firstRow, int lastRow) const;

  QTableView* view_;
  QWidget* viewport_;  // compared only, never called: see eventFilter
  std::function<int(int)> designWidth_;
  bool scheduled_ = false;
  bool applying_ = false;
  bool operatorSized_ = false;
};

}  // namespace jxc

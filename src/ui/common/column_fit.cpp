#include "ui/common/column_fit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <numeric>

namespace jxc {

ColumnFit::ColumnFit(QTableView* view, std::function<int(int)> designWidth)
    : QObject(view), view_(view), viewport_(view->viewport()), designWidth_(std::move(designWidth)) {
  viewport_->installEventFilter(this);
  if (QAbstractItemModel* model = view_->model()) {
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFit::Schedule);
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFit::Schedule);
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFit::Schedule);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFit::Schedule);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ColumnFit::Schedule);
  }
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFit::Schedule);
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    // Only a drag on the header is the operator's own width.
    if (!applying_ && (QApplication::mouseButtons() & Qt::LeftButton) && view_->horizontalHeader()->underMouse())
      operatorSized_ = true;
  });
}

void ColumnFit::Schedule() {
  if (scheduled_ || operatorSized_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    FitNow();
  });
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
  // The viewport kept from the start: while the view is destroyed its
  // viewport still sends events, and the view may no longer be asked.
  if (watched == viewport_ && event->type() == QEvent::Resize) FitNow();
  if (watched == viewport_ && event->type() == QEvent::Show) Schedule();
  return QObject::eventFilter(watched, event);
}

int ColumnFit::Need(int column, int firstRow, int lastRow) const {
  const QAbstractItemModel* model = view_->model();
  const QHeaderView* header = view_->horizontalHeader();
  const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  int need = QFontMetrics(header->font()).horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) +
             2 * headerMargin + 2;
  // The item delegate leaves this much either side of a cell's text.
  const int cellMargin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
  const QFontMetrics fm(view_->font());
  for (int r = firstRow; r <= lastRow; ++r) {
    const QString text = model->data(model->index(r, column)).toString();
    if (!text.isEmpty()) need = std::max(need, fm.horizontalAdvance(text) + 2 * cellMargin + 2);
  }
  return need;
}

void ColumnFit::FitNow() {
  QAbstractItemModel* model = view_->model();
  if (!model || operatorSized_) return;
  const int columns = model->columnCount();
  if (columns == 0) return;
  // The rows in view (and as many again below, so that scrolling a little
  // does not widen a column at once).
  const int rows = model->rowCount();
  const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
  const int first = std::max(0, view_->rowAt(0));
  const int last = std::min(rows - 1, first + 2 * (view_->viewport()->height() / rowHeight + 1));
  std::vector<int> need(size_t(columns), 0), design(size_t(columns), 0);
  for (int c = 0; c < columns; ++c) {
    design[size_t(c)] = view_->isColumnHidden(c) ? 0 : std::max(1, designWidth_(c));
    if (design[size_t(c)] > 0) need[size_t(c)] = Need(c, first, last);
  }
  const std::vector<int> widths = Share(need, design, view_->viewport()->width());
  applying_ = true;
  for (int c = 0; c < columns; ++c)
    if (design[size_t(c)] > 0 && view_->columnWidth(c) != widths[size_t(c)])
      view_->setColumnWidth(c, widths[size_t(c)]);
  applying_ = false;
}

std::vector<int> ColumnFit::Share(const std::vector<int>& need, const std::vector<int>& design, int room) {
  const size_t n = design.size();
  std::vector<int> width(n, 0);
  std::vector<int> wanted(n, 0);  // the form's width, or the text's when wider
  int lastShown = -1;
  for (size_t c = 0; c < n; ++c) {
    if (design[c] <= 0) continue;
    wanted[c] = std::max(need[c], design[c]);
    lastShown = int(c);
  }
  if (lastShown < 0) return width;
  const long sumNeed = std::accumulate(need.begin(), need.end(), 0L);
  const long sumWanted = std::accumulate(wanted.begin(), wanted.end(), 0L);
  const long sumDesign =
      std::accumulate(design.begin(), design.end(), 0L, [](long s, int d) { return s + std::max(d, 0); });
  if (sumNeed >= room) {
    // Too narrow for the texts: each column its text, the list scrolls.
    for (size_t c = 0; c < n; ++c) width[c] = design[c] > 0 ? need[c] : 0;
    return width;
  }
  long used = 0;
  for (size_t c = 0; c < n; ++c) {
    if (design[c] <= 0) continue;
    if (sumWanted <= room) {
      // Room to spare: shared in proportion to the form's widths.
      width[c] = wanted[c] + int((room - sumWanted) * design[c] / sumDesign);
    } else {
      // Short of room: the columns wider than their texts give way.
      width[c] = need[c] + int((room - sumNeed) * (wanted[c] - need[c]) / std::max(1L, sumWanted - sumNeed));
    }
    used += width[c];
  }
  // Rounding leaves a few pixels: the last column takes them.
  width[size_t(lastShown)] += int(room - used);
  return width;
}

}  // namespace jxc

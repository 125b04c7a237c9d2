#pragma once
// Page "库存核对" of MainWindow: the products of the operator's storeroom (the
// super administrator: one or every storeroom) whose stock row is not what
// their ledgers say, and the ledger rows of the last days that no document
// lists (an older client's bookings). "按账面修正" opens a count of the chosen
// rows, each counted at its book figure, for the operator to post on the
// stocktake page.
#include <QWidget>
#include <vector>

#include "ledger/reports/stock_check.h"
#include "ui/common/main_context.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace jxc {

class ResultList;
class Workspace;

class StockCheckPage : public QWidget {
  Q_OBJECT
 public:
  explicit StockCheckPage(MainContext& context, QWidget* parent = nullptr);

  // "核对" (Enter): both lists and their lines.
  void RunCheck();
  // "按账面修正": a count of the chosen rows (every listed row when none is
  // chosen); the stocktake page is wanted afterwards.
  void CorrectByBook();

  ResultList* Differences() const { return differences_; }
  ResultList* Undocumented() const { return undocumented_; }
  QString DifferenceText() const;
  QString UndocumentedText() const;

 Q_SIGNALS:
  // A count of the storeroom is open for the operator to finish.
  void CountWanted(const QString& place);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Workspace& workspace_;
  QWidget* window_;
  QComboBox* place_ = nullptr;
  QSpinBox* days_ = nullptr;
  QPushButton* check_ = nullptr;
  QPushButton* correct_ = nullptr;
  ResultList* differences_ = nullptr;
  QLabel* differenceText_ = nullptr;
  ResultList* undocumented_ = nullptr;
  QLabel* undocumentedTitle_ = nullptr;
  QLabel* undocumentedText_ = nullptr;
  std::vector<StockCheckRow> rows_;  // the listed differences, in list order
  bool storeroomsLoaded_ = false;
};

}  // namespace jxc

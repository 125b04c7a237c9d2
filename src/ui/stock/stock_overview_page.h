#pragma once
// Page "库存查询" of MainWindow: what is in stock and what must be ordered.
// The stock rows of the operator's storeroom (the super administrator: of
// every storeroom or one) by product name or number, with their minimum stock;
// rows below it are highlighted. Double-clicking a 最低库存 cell edits it.
#include <QWidget>
#include <optional>
#include <vector>

#include "ledger/reports/stock_overview.h"
#include "print/label_sheet.h"
#include "ui/common/main_context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {

class ResultList;
class Workspace;

class StockOverviewPage : public QWidget {
  Q_OBJECT
 public:
  // The background of a row below its minimum.
  static const QColor kLowBackground;
  // Column of 最低库存 in the list.
  static constexpr int kMinimumColumn = 7;

  explicit StockOverviewPage(MainContext& context, QWidget* parent = nullptr);

  // "查询": the list, its totals and the export button.
  void RunQuery();
  // The operator's own storeroom, only the rows below their minimum, listed.
  void ShowLowStock();
  // Double-click on a 最低库存 cell: asks for the new minimum and saves it.
  void EditMinimum(int row);
  // "条码": the codes of the selected row's product.
  void EditCodes();
  // "打印标签": labels of the selected rows (all rows when none is selected).
  void PrintLabels();
  // The labels "打印标签" prints.
  std::vector<LabelItem> SelectedLabels() const;
  LabelOptions ChosenLabelOptions() const;
  ResultList* List() const { return list_; }

 Q_SIGNALS:
  // A minimum was saved or removed.
  void MinimumChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void LoadStorerooms();
  // Lists the rows `query` finds, with their totals.
  void Load(const StockOverviewQuery& query);
  void ShowRow(int row);
  void ShowTotals();

  Workspace& workspace_;
  QWidget* window_;  // parent of the message boxes
  QLineEdit* keyword_ = nullptr;
  QComboBox* place_ = nullptr;
  QCheckBox* lowOnly_ = nullptr;
  ResultList* list_ = nullptr;
  QLabel* totals_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* codesButton_ = nullptr;
  QPushButton* labelsButton_ = nullptr;
  QComboBox* labelFormat_ = nullptr;
  QCheckBox* labelQr_ = nullptr;
  // What editing needs of each listed row, in list order; the texts live in
  // the list only.
  struct ListedRow {
    std::optional<qint64> minimum;
    bool low = false;
  };
  std::vector<ListedRow> rows_;
  qint64 totalQuantity_ = 0;
  int lowCount_ = 0;
  bool minimumsAvailable_ = true;
  bool storeroomsLoaded_ = false;
  // The query the list shows, read again on showing the page once a booking
  // of this login changed the stock.
  std::optional<StockOverviewQuery> shown_;
  int seenBookings_ = 0;
};

}  // namespace jxc

#pragma once
// Page "库存盘点" of MainWindow: the count of one storeroom. "新建盘点" starts
// one (all products, or those whose name or number holds the keyword),
// entering the page continues the open one; counts are typed into the grid,
// Enter moving to the next line, with the difference and the totals at once.
// Typed counts are saved without holding up the typing: the changed ones in
// one transaction after a short pause, and before posting, voiding, leaving
// the page, or on "保存". A scan in "扫码" counts one piece of its line. "打印盘点表" prints the count sheet, "过账"
// books the differences as a stocktake document, "作废" drops the count.
#include <QTableView>
#include <QWidget>
#include <optional>

#include "ledger/stocktake/stocktake.h"
#include "ui/common/main_context.h"
#include "ui/storeroom/scan_controller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace jxc {

class StocktakeModel;
class Workspace;

// The grid: Enter in a count takes it and opens the same cell of the next
// line, so a column of counts is typed without the mouse.
class CountGrid : public QTableView {
  Q_OBJECT
 public:
  explicit CountGrid(QWidget* parent = nullptr);

 private:
  void EditNextLine();
};

class StocktakePage : public QWidget, public ScanController {
  Q_OBJECT
 public:
  // Quiet time after the last typed count before the changed counts are saved.
  static constexpr int kSaveDelayMs = 800;

  explicit StocktakePage(MainContext& context, QWidget* parent = nullptr);

  // "新建盘点", "继续", "保存", "打印盘点表", "过账", "作废".
  void StartCount();
  void ContinueCount();
  // Turns to the storeroom (the super administrator's box) and continues its open count.
  void ContinueCountIn(const QString& place);
  bool SaveCounts();
  void PrintSheet();
  void Post();
  void Void();

  StocktakeModel* Model() const { return model_; }
  CountGrid* Grid() const { return grid_; }
  // The count shown; nullopt when none.
  const std::optional<StocktakeHeader>& Count() const { return count_; }
  QString TotalsText() const;

 Q_SIGNALS:
  // A posting changed stock.
  void Booked();
  // "查看" beside a posted document in the status line.
  void DocumentWanted(const QString& number);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Scanning: a code counts one piece of its product's line, "*n" sets the
  // last scanned line's count; both as if the count were typed.
  ScanPlace WhereToScan() override;
  ScanReply KnownCode(const QString& code, const ScannedProduct& product, const QString& storeroom) override;
  int ScanLineCount() const override;
  ScanReply TypedForLine(int line, const QString& typed) override;

 private:
  QString Place() const;
  void LoadStorerooms();
  void Show(const std::optional<Stocktake>& count);
  void UpdateState();
  void ShowTotals();
  // Types `count` into row's counted cell and shows the row.
  ScanReply Count(int row, qint64 count);
  // The grid takes the keyboard with row's counted cell selected and current,
  // so that what is typed next goes into it.
  void TypeInto(int row);

  Workspace& workspace_;
  QWidget* window_;
  QComboBox* place_ = nullptr;
  QLineEdit* keyword_ = nullptr;
  QCheckBox* withBook_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* continue_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* post_ = nullptr;
  QPushButton* void_ = nullptr;
  QLabel* header_ = nullptr;
  QLabel* totals_ = nullptr;
  CountGrid* grid_ = nullptr;
  StocktakeModel* model_ = nullptr;
  QTimer* saveTimer_ = nullptr;
  std::optional<StocktakeHeader> count_;
  bool entered_ = false;
  bool storeroomsLoaded_ = false;
};

}  // namespace jxc

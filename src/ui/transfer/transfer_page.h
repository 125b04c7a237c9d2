#pragma once
// Page "库存调拨" of MainWindow: goods of the source storeroom (the
// operator's own; the super administrator picks one) are searched as on the
// stock-out page, collected with their quantities in the transfer list and
// booked to the target storeroom in one go; the transfer sheet follows.
// "扫码" adds scanned products to the list a piece at a time. Once the
// database has the transit table a booked transfer is dispatched: the goods
// travel until the target signs for them (签收 in 单据查询); "待签收 N"
// counts the transfers waiting for the operator's own storeroom and leads
// to them.
#include <QString>
#include <QWidget>
#include <vector>

#include "ledger/issue/issue_lookup.h"
#include "ledger/transfer/transfers.h"
#include "ui/common/main_context.h"
#include "ui/storeroom/scan_controller.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

namespace jxc {

class ResultList;

class TransferPage : public QWidget, public ScanController {
  Q_OBJECT
 public:
  TransferPage(MainContext& context, QWidget* parent = nullptr);
  ~TransferPage() override;

  // Handlers, one per control event (public so tests drive the page as the
  // operator does).
  void PickSource();              // 按钮_选择调出库房
  void RefreshNameSuggestions();  // the name box changed
  void TakeSuggestion();          // a suggestion chosen
  void SearchStock();             // 按钮_调拨查询
  void AddLine();                 // a result row double-clicked
  void ClearLines();              // 按钮_调拨清空
  void DeleteSelectedLines();     // 按钮_调拨删除: the lines selected in the transfer list
  // 按钮_确认调拨. True when the transfer was booked.
  bool ConfirmTransfer();

  QString Source() const { return source_; }
  const std::vector<TransferLine>& Lines() const { return lines_; }
  QLineEdit* nameBox() const { return nameBox_; }
  QListView* suggestionList() const { return suggestions_; }
  QStringList Suggestions() const;
  QComboBox* targetBox() const { return target_; }
  // "待签收 N"; hidden while the count is unknown.
  QPushButton* pendingButton() const { return pending_; }
  QLineEdit* sourceBox() const { return sourceBox_; }
  ResultList* resultList() const { return results_; }
  ResultList* transferList() const { return lineList_; }

 Q_SIGNALS:
  // A transfer was committed: the stock changed.
  void Booked();
  // "查看" beside a booked document in the status line.
  void DocumentWanted(const QString& number);
  // "待签收 N": the transfers in transit to the operator's storeroom.
  void PendingWanted();

 protected:
  void showEvent(QShowEvent* event) override;
  // Scanning into the transfer list, with the checks of a typed quantity.
  ScanPlace WhereToScan() override;
  ScanReply KnownCode(const QString& code, const ScannedProduct& product, const QString& storeroom) override;
  int ScanLineCount() const override { return int(lines_.size()); }
  ScanReply TypedForLine(int line, const QString& typed) override;

 private:
  // 删除 only with a line selected, for who may transfer goods.
  void UpdateDelete();
  void SetSource(const QString& source);
  // Lists the source's stock that `keyword` finds.
  void FillResults(const QString& keyword);
  void FillTargets();
  // Reads the count of "待签收" again.
  void RefreshPending();
  QWidget* DialogParent();
  // Appends a line to the list and shows it.
  void AppendLine(TransferLine line);
  // Shows line i's quantity after a scan changed it.
  void ShowLineQuantity(int i);

  MainContext& ctx_;
  QString source_;
  bool targetsStale_ = true;  // the target list waits for the page to be shown
  QLineEdit* sourceBox_ = nullptr;
  QPushButton* pickSource_ = nullptr;
  QComboBox* target_ = nullptr;
  QPushButton* pending_ = nullptr;
  QLineEdit* nameBox_ = nullptr;
  QListView* suggestions_ = nullptr;
  QStringListModel* suggestionModel_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  ResultList* results_ = nullptr;
  QGroupBox* lineGroup_ = nullptr;
  ResultList* lineList_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
  std::vector<StockRow> stockRows_;  // row i of the result list
  std::vector<TransferLine> lines_;  // row i of the transfer list
  // The search the result list shows, read again on showing the page once a
  // booking of this login changed the stock.
  bool searched_ = false;
  QString searchedKeyword_;
  int seenBookings_ = 0;
};

}  // namespace jxc

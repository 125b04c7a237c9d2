#pragma once
// Page "采购入库" of MainWindow: look a product up (or declare it new), collect
// the products received in the in-list, and book the list in one go.
#include <QString>
#include <QWidget>
#include <vector>

#include "ledger/receipt/receipt_statements.h"
#include "ui/common/main_context.h"
#include "ui/storeroom/scan_controller.h"

class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

namespace jxc {

class ResultList;
struct ReceiptOutcome;
struct StockProduct;

class StockInPage : public QWidget, public ScanController {
  Q_OBJECT
 public:
  StockInPage(MainContext& context, QWidget* parent = nullptr);

  // In-list columns. What the booking needs beyond them (storeroom, stock
  // figure, new-product mark) is kept in Lines().
  enum InListColumn { kColSerial = 0, kColNumber, kColName, kColBrand, kColModel, kColUnit, kColQuantity };

  // "查询": checks the name field and runs the lookup.
  void QueryClicked();
  // Finds the product in the storeroom's stock: opens the picker, offers to
  // create the product, or stops.
  void LookUpStockInProduct();
  // "确定": puts the product of the fields on the in-list.
  void AddInListRow();
  // "清空": empties the product fields.
  void ClearFields();
  // "确认入库": books every in-list line in one transaction.
  void ConfirmStockIn();

  ResultList* InList() const { return inList_; }
  // The in-list lines as they will be booked, in list order.
  const std::vector<ReceiptLine>& Lines() const { return lines_; }
  // Whether the product fields describe a product still to be created.
  bool DeclaresNewProduct() const { return newProduct_; }

  // The code each in-list line is booked with ("" for none), in list order.
  const std::vector<QString>& LineCodes() const { return lineCodes_; }

 Q_SIGNALS:
  // The in-list was booked and committed: the stock changed.
  void Booked();
  // "查看" beside a booked document in the status line.
  void DocumentWanted(const QString& number);

 protected:
  void showEvent(QShowEvent* event) override;
  // Scanning into "扫码": a known code puts its product on the in-list (or
  // adds 1 to its line); an unknown one offers to declare the product, the
  // code stored as its code with the receipt.
  ScanPlace WhereToScan() override;
  ScanReply KnownCode(const QString& code, const ScannedProduct& product, const QString& storeroom) override;
  ScanReply UnknownCode(const QString& code, const QString& storeroom) override;
  int ScanLineCount() const override { return int(lines_.size()); }
  ScanReply TypedForLine(int line, const QString& typed) override;

 private:
  void BuildLayout();
  // Appends a checked line (its quantity cell as given) with the code it keeps.
  void AppendLine(const ReceiptLine& line, const QString& quantityText, const QString& code);
  void RemoveLine(int row);
  QLineEdit* AddField(const QString& name, const QString& label, int top, int labelTop);
  void TakeProduct(const StockProduct& product);
  void UnlockNewProduct();
  void InListMenuWanted(const QPoint& pointer);
  void ShowRefusal(const ReceiptOutcome& outcome);
  void ShowBadStockFigure(const ReceiptLine& line, const QString& figure);
  QWidget* Owner();

  MainContext& ctx_;
  QString queryName_;    // the last lookup's name, trimmed
  QString lookupPlace_;  // its storeroom, once it got as far as the query; lines are booked there
  bool newProduct_ = false;
  QString takenStock_;  // the stock figure of the product taken from the picker
  std::vector<ReceiptLine> lines_;
  std::vector<QString> lineCodes_;  // beside lines_
  QString pendingCode_;             // the unknown code a product is being declared with
  QString scanPlace_;               // the storeroom the super administrator picked for scanning

  QLineEdit* number_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* brand_ = nullptr;
  QLineEdit* model_ = nullptr;
  QLineEdit* unit_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  QPushButton* queryButton_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
  ResultList* inList_ = nullptr;
  QMenu* inListMenu_ = nullptr;
  QAction* deleteAction_ = nullptr;
  QAction* clearAllAction_ = nullptr;
};

}  // namespace jxc

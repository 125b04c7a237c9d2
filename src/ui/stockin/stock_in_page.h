#pragma once
// Page "采购入库" of MainWindow: look a product up (or declare it new), collect
// the products received in the in-list, and book the list in one go.
#include <QString>
#include <QWidget>

#include "ui/common/main_context.h"

class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QLabel;

namespace jxc {

class ResultList;

class StockInPage : public QWidget {
  Q_OBJECT
 public:
  StockInPage(MainContext& context, QWidget* parent = nullptr);

  // In-list columns. The last three are hidden (width 0) and carry what the
  // confirmation needs.
  enum InListColumn {
    kColSerial = 0,
    kColNumber,
    kColName,
    kColBrand,
    kColModel,
    kColUnit,
    kColQuantity,
    kColStock,  // stock quantity found by the lookup ("" for a new product)
    kColMark,   // StockInStatusMark when the line was added
    kColPlace,  // storeroom the line was looked up in, and is booked to
  };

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

 private:
  void BuildLayout();
  QLineEdit* AddField(const QString& name, const QString& label, int top, int labelTop);
  void TakeProduct(const QStringList& cells);
  void UnlockNewProduct();
  void InListMenuWanted(const QPoint& pointer);
  QWidget* Owner();

  MainContext& ctx_;
  // The storeroom of the last lookup that got as far as the query; the lines
  // added afterwards are booked there.
  QString lookupPlace_;

  QLineEdit* number_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* brand_ = nullptr;
  QLineEdit* model_ = nullptr;
  QLineEdit* unit_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  QLineEdit* stock_ = nullptr;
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

#pragma once
// ProductPickerWindow: the stock products the stock-in lookup found in the
// storeroom being received into; the operator takes one or declares the
// product new. The window only shows and answers: the page fills its fields.
// It opens centred over the main window.
#include <QDialog>
#include <vector>

#include "ledger/receipt/receipt_lookup.h"

class QPushButton;

namespace jxc {

class ResultList;

// What the operator chose.
struct ProductChoice {
  enum class Kind {
    None,        // closed, or double-clicked with no row selected
    Taken,       // a listed product, in `product`
    NewProduct,  // "没有同型号产品,需要新增." was pressed
  };
  Kind kind = Kind::None;
  StockProduct product;
};

class ProductPickerWindow : public QDialog {
  Q_OBJECT
 public:
  ProductPickerWindow(std::vector<StockProduct> products, QWidget* parent = nullptr);

  ResultList* List() const { return list_; }
  ProductChoice Choice() const { return choice_; }

 private:
  // A double-click, "确定" or Enter: the selected row, or none.
  void TakeSelected();

  std::vector<StockProduct> products_;
  ProductChoice choice_;
  ResultList* list_;
  QPushButton* newButton_;
  QPushButton* okButton_;
};

}  // namespace jxc

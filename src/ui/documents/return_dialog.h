#pragma once
// "退库": the lines of a stock-out with what was issued and what came back so
// far, and per line the quantity coming back now ("退回数量"). It books
// nothing itself: "确定" hands the quantities to the page.
#include <QDialog>
#include <vector>

#include "ledger/documents/documents.h"

class QSpinBox;
class QTableWidget;

namespace jxc {

class ReturnDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ReturnDialog(const Document& issue, QWidget* parent = nullptr);

  QTableWidget* Lines() const { return lines_; }
  // The "退回数量" box of a row (the document's lines in order).
  QSpinBox* QuantityBox(int row) const;
  // Every line with the quantity typed (0: not returned).
  std::vector<ReturnQuantity> Quantities() const;

 private:
  QTableWidget* lines_ = nullptr;
  std::vector<int> lineNos_;
  std::vector<QSpinBox*> boxes_;
};

}  // namespace jxc

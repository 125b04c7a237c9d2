#pragma once
// "退库": the lines of a stock-out with what was issued and what came back so
// far, and per line the quantity coming back now ("退回数量"), with a red note
// at the line when more was typed than may come back; below them the reason.
// It books nothing itself: "确定" hands the quantities to the page.
#include <QDialog>
#include <vector>

#include "ledger/documents/documents.h"

class QLineEdit;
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
  // The note at a row ("最多还能退库 3." after a figure above that was typed).
  QString LineNote(int row) const;
  QLineEdit* ReasonEdit() const { return reason_; }
  // The reason typed, trimmed ("" none).
  QString Reason() const;
  // Every line with the quantity typed (0: not returned).
  std::vector<ReturnQuantity> Quantities() const;

 private:
  QLineEdit* reason_ = nullptr;
  QTableWidget* lines_ = nullptr;
  std::vector<int> lineNos_;
  std::vector<QSpinBox*> boxes_;
};

}  // namespace jxc

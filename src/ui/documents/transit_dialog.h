#pragma once
// "签收" and "退回" of a transfer in transit: its lines with what was sent,
// received, taken back and what is still on the way, and per line the
// quantity arriving now ("本次签收") or going back now ("本次退回"), with a
// red note at the line when more was typed than is in transit. Keyboard
// first: Tab goes from quantity to quantity, typing replaces the figure,
// Enter confirms. It books nothing itself: "确定" hands the quantities to the
// page.
#include <QDialog>
#include <vector>

#include "ledger/transfer/transfers.h"

class QSpinBox;
class QTableWidget;

namespace jxc {

class TransitDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Receive, TakeBack };
  TransitDialog(const TransferState& transfer, Mode mode, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }
  QTableWidget* Lines() const { return lines_; }
  // The quantity box of a row (the transfer's lines in order).
  QSpinBox* QuantityBox(int row) const;
  // The note at a row ("最多还能签收 3." after a figure above that was typed).
  QString LineNote(int row) const;
  // The lines with a quantity above 0.
  std::vector<TransitQuantity> Quantities() const;

 private:
  Mode mode_;
  QTableWidget* lines_ = nullptr;
  std::vector<int> lineNos_;
  std::vector<QSpinBox*> boxes_;
};

}  // namespace jxc

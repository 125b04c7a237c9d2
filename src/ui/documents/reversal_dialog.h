#pragma once
// "冲销单据 <单号>": asks for the reason of a reversal. An empty reason keeps
// the dialog open with a red line saying so; "确定" hands the reason to the
// page, which asks once more and books.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace jxc {

class ReversalDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ReversalDialog(const QString& number, QWidget* parent = nullptr);

  QLineEdit* ReasonEdit() const { return reason_; }
  // The red line under the field ("" while there is nothing to say).
  QLabel* Warning() const { return warning_; }
  // The reason typed, trimmed.
  QString Reason() const;

  void accept() override;

 private:
  QLineEdit* reason_ = nullptr;
  QLabel* warning_ = nullptr;
};

// Room for a window title of that text in the frame (the window manager's
// icon and buttons included), so that it is not cut.
int TitleWidth(const QWidget* window, const QString& title);

}  // namespace jxc

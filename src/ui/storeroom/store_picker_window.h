#pragma once
// The super administrator's choice of storeroom for one operation; the dialog
// opens centred over the main window.
#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QPushButton;

namespace jxc {

class Workspace;

class StorePickerWindow : public QDialog {
  Q_OBJECT
 public:
  explicit StorePickerWindow(Workspace& workspace, QWidget* parent = nullptr);
  ~StorePickerWindow() override;

  QComboBox* Places() const { return places_; }
  QPushButton* OkButton() const { return ok_; }
  // The entry "确定" took ("" when none was selected); nullopt until then.
  const std::optional<QString>& Choice() const { return choice_; }

 private:
  void OnOk();

  QComboBox* places_;  // 组合框1
  QPushButton* ok_;    // 按钮1
  std::optional<QString> choice_;
};

}  // namespace jxc

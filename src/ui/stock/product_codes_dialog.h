#pragma once
// Dialog "条码": the codes of one product, with adding and removing. A code
// another product has is refused, naming that product.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QLabel;

namespace jxc {

class Workspace;

class ProductCodesDialog : public QDialog {
  Q_OBJECT
 public:
  ProductCodesDialog(Workspace& workspace, const QString& num, const QString& name, QWidget* parent = nullptr);

  // "添加": gives the product the typed code.
  void AddCode();
  // "删除": takes the selected code from the product.
  void RemoveSelected();
  QStringList Codes() const;

 private:
  void Reload();

  Workspace& workspace_;
  QString num_, name_;
  QListWidget* list_ = nullptr;
  QLineEdit* code_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace jxc

#pragma once
// ProjectPickerWindow: the modal "选择项目" dialog that asks which project the
// goods of the next out-list line are issued to.
#include <QDialog>
#include <memory>

class QListWidget;
class QListWidgetItem;

namespace jxc {

class DbConnection;
class RecordSet;

class ProjectPickerWindow : public QDialog {
  Q_OBJECT
 public:
  // Opens its own connection and lists the projects of the operator's
  // storeroom. A failed connection or query leaves the list empty.
  explicit ProjectPickerWindow(QWidget* parent = nullptr);
  ~ProjectPickerWindow() override;

  QListWidget* projectList() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A double-click takes the project into the session and ends the dialog.
  void TakeProject();

  std::unique_ptr<DbConnection> db_;
  std::unique_ptr<RecordSet> rs_;
  QListWidget* list_;
};

}  // namespace jxc

#pragma once
// ProjectPickerWindow: the modal "选择项目" dialog that asks which project the
// goods of the next out-list line are issued to. It opens centred over the
// main window.
#include <QDialog>
#include <QString>
#include <optional>

class QListWidget;

namespace jxc {

class Workspace;

class ProjectPickerWindow : public QDialog {
  Q_OBJECT
 public:
  // Lists the projects of `storeroom`, `preselected` (when listed) chosen
  // already, so that Enter takes it; a failed query leaves the list empty.
  ProjectPickerWindow(Workspace& workspace, const QString& storeroom, QWidget* parent = nullptr,
                      const QString& preselected = QString());

  QListWidget* projectList() const { return list_; }
  // The project a double-click, "确定" or Enter took ("" : none selected, or
  // a double-click below the projects); nullopt while the dialog was closed
  // without one.
  std::optional<QString> Chosen() const { return chosen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A double-click, "确定" or Enter takes the selected project and ends the dialog.
  void TakeProject();

  QListWidget* list_;
  std::optional<QString> chosen_;
};

// Shows ProjectPickerWindow modally (through the dialogs seam) and returns
// the project a double-click, "确定" or Enter took ("" : none); nullopt when it was closed
// without one. Writes nothing anywhere: the caller keeps the answer.
std::optional<QString> PickProject(Workspace& workspace, const QString& storeroom, QWidget* parent,
                                   const QString& preselected = QString());

}  // namespace jxc

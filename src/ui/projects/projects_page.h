#pragma once
#include <QString>
#include <QWidget>

#include "ui/common/main_context.h"

class QAction;
class QLineEdit;
class QMenu;

namespace jxc {

class ResultList;
class Workspace;

// Page "项目设置" of MainWindow: adds projects to a storeroom (xiangmu_mc) and
// lists and deletes the projects of a storeroom.
class ProjectsPage : public QWidget {
  Q_OBJECT
 public:
  ProjectsPage(MainContext& context, QWidget* parent = nullptr);

  // "读取项目": the projects of the chosen storeroom into the list.
  void LoadProjectList();
  // "确认": stores the typed project name for the chosen storeroom.
  void AddProject();
  // Menu item "删除  ": deletes the selected project of the shown list.
  void DeleteProject();

 private:
  void ShowListMenu(const QPoint& globalPointer);

  Workspace& workspace_;
  QWidget* window_;
  QLineEdit* nameEdit_ = nullptr;
  ResultList* list_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* deleteAction_ = nullptr;
  // The storeroom the shown list was loaded for: a deletion acts on it, not on
  // a storeroom chosen since for another operation.
  QString listPlace_;
};

}  // namespace jxc

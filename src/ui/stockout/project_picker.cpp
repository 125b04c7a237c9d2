#include "ui/stockout/project_picker.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/window_geometry.h"

namespace jxc {

ProjectPickerWindow::ProjectPickerWindow(Workspace& workspace, const QString& storeroom, QWidget* parent,
                                         const QString& preselected)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ProjectPickerWindow"));
  setWindowTitle(QStringLiteral("选择项目"));
  setFixedSize(181, 278);
  CenterOver(this, parent);

  auto* label = Placed(new QLabel(QStringLiteral("请选择出库产品要使用的项目:"), this), "透明标签1", 5, 9, 192, 23);
  list_ = Placed(new QListWidget(this), "列表框1", 6, 33, 163, 212);
  list_->setAccessibleName(QStringLiteral("请选择出库产品要使用的项目"));
  label->setBuddy(list_);
  list_->setUniformItemSizes(true);
  // Any double-click in the list takes the selection, also one below the last
  // project (then no project: the empty text).
  list_->viewport()->installEventFilter(this);

  // Enter, in the list too, presses it: the keyboard takes what a
  // double-click takes.
  auto* ok = Placed(new QPushButton(QStringLiteral("确定"), this), "按钮_确定", 94, 249, 75, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &ProjectPickerWindow::TakeProject);

  list_->addItems(workspace.ProjectNames(storeroom));
  const QList<QListWidgetItem*> found =
      preselected.isEmpty() ? QList<QListWidgetItem*>() : list_->findItems(preselected, Qt::MatchExactly);
  if (!found.isEmpty())
    list_->setCurrentItem(found.first());
  else
    // Nothing chosen yet: the first Down goes to the first project (the view
    // would otherwise make it current unseen on focus, and Down skip it).
    list_->setCurrentIndex(QModelIndex());
}

bool ProjectPickerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    TakeProject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ProjectPickerWindow::TakeProject() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  chosen_ = selected.isEmpty() ? QString() : selected.first()->text();
  accept();
}

std::optional<QString> PickProject(Workspace& workspace, const QString& storeroom, QWidget* parent,
                                   const QString& preselected) {
  ProjectPickerWindow picker(workspace, storeroom, parent, preselected);
  dialogs().ExecModal(&picker);
  return picker.Chosen();
}

}  // namespace jxc

/*
 * Adds projects to a storeroom and lists or deletes the projects of a storeroom, all through
 * Workspace; the page itself only reports results in message boxes. "读取项目" asks for a storeroom,
 * remembers it in listPlace_ and fills the one-column list. The context menu's delete item removes
 * the selected row's project from that remembered storeroom and then reloads the list. Adding asks
 * for a storeroom anew on each click, independent of the one being listed.
 */
#include "ui/projects/projects_page.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/text_rules.h"
#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/window_geometry.h"
#include "ui/storeroom/store_picker.h"

namespace jxc {
namespace {
// Shared caption for the information boxes on this page.
const QString kNotice = QStringLiteral("提示");

// Every group sits at top 50 with size 280 x 504; only x differs.
QGroupBox* MakeGroup(QWidget* page, const char* name, const QString& caption, int x) {
  return Placed(new QGroupBox(caption, page), name, x, 50, 280, 504);
}
}  // namespace

ProjectsPage::ProjectsPage(MainContext& context, QWidget* parent)
    : QWidget(parent), workspace_(context.workspace), window_(context.window) {
  setObjectName(QStringLiteral("项目设置"));
  resize(kPageDesignSize);

  QGroupBox* add = MakeGroup(this, "分组框3", QStringLiteral("添加项目"), 109);
  auto* prompt = Placed(new QLabel(QStringLiteral("输入项目名称:"), add), "透明标签17", 27, 162, 81, 32);
  nameEdit_ = Placed(new QLineEdit(add), "编辑框_项目名称", 26, 204, 216, 24);
  nameEdit_->setAccessibleName(QStringLiteral("输入项目名称"));
  prompt->setBuddy(nameEdit_);
  QPushButton* confirm = Placed(new QPushButton(QStringLiteral("确认"), add), "按钮_确认项目名称", 160, 253, 81, 35);

  QGroupBox* remove = MakeGroup(this, "分组框4", QStringLiteral("删除项目"), 488);
  QPushButton* read = Placed(new QPushButton(QStringLiteral("读取项目"), remove), "按钮_读取项目名称", 67, 32, 142, 48);
  list_ = Placed(new ResultList(remove), "超级列表框6", 3, 99, 272, 401);
  list_->AddColumn(QString(), 270, Qt::AlignLeft);
  // In a larger window the group of the project list grows and the list with
  // it; adding a project keeps its place.
  (new ElasticLayout(this, kPageDesignSize))->Add(remove, kGrow);
  (new ElasticLayout(remove, remove->size()))->Add(list_, kGrow);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("右键_删除项目"));
  deleteAction_ = menu_->addAction(QStringLiteral("删除  "));

  // LoadProjectList clears the rows again itself, so either clear alone empties the list before
  // the reload.
  connect(read, &QPushButton::clicked, this, [this] {
    list_->DeleteAllRows();
    LoadProjectList();
  });
  connect(confirm, &QPushButton::clicked, this, &ProjectsPage::AddProject);
  // The row index from the signal is ignored; DeleteProject reads the current selection when the
  // menu item is chosen.
  connect(list_, &ResultList::ContextMenuWanted, this, [this](int, const QPoint& pointer) { ShowListMenu(pointer); });
}

void ProjectsPage::ShowListMenu(const QPoint& globalPointer) {
  // Any other return, including a dismissed menu, does nothing.
  if (dialogs().PopupMenu(menu_, globalPointer) == deleteAction_) DeleteProject();
}

void ProjectsPage::LoadProjectList() {
  list_->DeleteAllRows();
  // If the picker returns an empty string, listPlace_ becomes empty and the projects are requested
  // for that empty place; a later deletion uses it too.
  listPlace_ = ChooseStoreroom(workspace_, window_);
  for (const QString& name : workspace_.StoreroomProjects(listPlace_)) list_->SetCell(list_->AppendRow(), 0, name);
}

void ProjectsPage::AddProject() {
  const QString place = ChooseStoreroom(workspace_, window_);
  if (place.isEmpty()) {
    // A project without storeroom would never be offered anywhere.
    dialogs().Message(window_, QStringLiteral("未选择库房,项目未添加"), kNotice, MsgIcon::Information);
    return;
  }
  const QString name = nameEdit_->text();
  // A name made only of spaces is refused, but this check runs after the storeroom choice, so the
  // storeroom is picked before the blank name is reported.
  if (Trim(name).isEmpty()) {
    dialogs().Message(window_, QStringLiteral("请填写项目名称"), QStringLiteral("错误"), MsgIcon::Exclamation);
    return;
  }
  // The name is stored as typed; only the check above trims it.
  if (workspace_.AddProject(name, place)) dialogs().Message(window_, QStringLiteral("添加成功"));
  // The field is emptied whether AddProject succeeded or not; a failed add shows no message here.
  nameEdit_->clear();
}

void ProjectsPage::DeleteProject() {
  const int row = list_->SelectedRow();
  if (row < 0) {
    dialogs().Message(window_, QStringLiteral("请选择要删除的项目"), kNotice, MsgIcon::Information);
    return;
  }
  // The name comes from the list cell and the storeroom from listPlace_, so the deletion targets
  // the storeroom the list was loaded for.
  if (workspace_.DeleteProject(list_->Cell(row, 0), listPlace_))
    dialogs().Message(window_, QStringLiteral("删除成功"), kNotice, MsgIcon::Information);
  else
    dialogs().Message(window_, QStringLiteral("删除失败,请联系管理员"), kNotice, MsgIcon::Information);
  list_->DeleteAllRows();
  // The reload calls ChooseStoreroom again, so the picker opens after every deletion and the list
  // then shows the newly chosen storeroom.
  LoadProjectList();
}

}  // namespace jxc

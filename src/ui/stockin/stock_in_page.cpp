#include "ui/stockin/stock_in_page.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "settings/session.h"
#include "core/text_rules.h"
#include "db/db_access.h"
#include "ui/common/dialogs.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/storeroom/store_picker.h"
#include "ui/stockin/product_picker.h"
#include "ui/stockin/stock_in_state.h"
#include "ledger/receipt_statements.h"

namespace jxc {

StockInPage::StockInPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("采购入库"));
  BuildLayout();
}

QWidget* StockInPage::Owner() { return ctx_.window ? ctx_.window : this; }

QLineEdit* StockInPage::AddField(const QString& name, const QString& label, int top, int labelTop) {
  auto* caption = new QLabel(label, this);
  caption->setGeometry(6, labelTop, 47, 24);
  caption->setAttribute(Qt::WA_TranslucentBackground);
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  edit->setGeometry(60, top, 97, 21);
  return edit;
}

void StockInPage::BuildLayout() {
  number_ = AddField(QStringLiteral("编辑框_入库_产品编号"), QStringLiteral("产品编号:"), 55, 53);
  name_ = AddField(QStringLiteral("编辑框_入库_产品名称"), QStringLiteral("产品名称:"), 104, 102);
  brand_ = AddField(QStringLiteral("编辑框_入库_产品品牌"), QStringLiteral("产品品牌:"), 153, 151);
  model_ = AddField(QStringLiteral("编辑框_入库_产品型号"), QStringLiteral("产品型号:"), 202, 200);
  unit_ = AddField(QStringLiteral("编辑框_入库_单位"), QStringLiteral("单    位:"), 251, 249);
  quantity_ = AddField(QStringLiteral("编辑框_入库_入库数量"), QStringLiteral("入库数量:"), 303, 301);
  for (QLineEdit* e : {number_, brand_, model_, unit_, quantity_}) e->setEnabled(false);

  // Carries the lookup's stock figure to the in-list; never shown.
  stock_ = new QLineEdit(this);
  stock_->setObjectName(QStringLiteral("编辑框_入库_库存数量"));
  stock_->setGeometry(34, 384, 127, 21);
  stock_->setEnabled(false);
  stock_->hide();

  queryButton_ = new QPushButton(QStringLiteral("查询"), this);
  queryButton_->setObjectName(QStringLiteral("按钮_入库_名称查询"));
  queryButton_->setGeometry(163, 102, 58, 24);

  addButton_ = new QPushButton(QStringLiteral("确定"), this);
  addButton_->setObjectName(QStringLiteral("按钮_入库_确定"));
  addButton_->setGeometry(31, 350, 56, 32);

  clearButton_ = new QPushButton(QStringLiteral("清空"), this);
  clearButton_->setObjectName(QStringLiteral("按钮_入库_清空1"));
  clearButton_->setGeometry(107, 350, 56, 32);

  confirmButton_ = new QPushButton(QStringLiteral("确认入库"), this);
  confirmButton_->setObjectName(QStringLiteral("按钮_确定入库"));
  confirmButton_->setGeometry(810, 525, 96, 52);

  auto* help1 = new QLabel(
      QStringLiteral("操作步骤:先查询-后入库.①按产品编号:输入产品编号后,点击查询按钮,如果库里有此产品."
                     "会弹出选择框,再选择框内选择相应产品即可.无,则提示新增.\n"
                     "②按产品名称:与按产品编号操作一致.两种操作方式,只能选其一."),
      this);
  help1->setObjectName(QStringLiteral("透明标签12"));
  help1->setGeometry(13, 411, 192, 96);
  help1->setWordWrap(true);
  help1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  help1->setAttribute(Qt::WA_TranslucentBackground);

  auto* help2 = new QLabel(
      QStringLiteral("注:表格内产品必须点击确认按钮后,才能真正入库.如需删减.请再产品上点击右键-删除."), this);
  help2->setObjectName(QStringLiteral("透明标签13"));
  help2->setGeometry(13, 512, 176, 50);
  help2->setWordWrap(true);
  help2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  help2->setAttribute(Qt::WA_TranslucentBackground);

  inList_ = new ResultList(this);
  inList_->setObjectName(QStringLiteral("超级列表框4"));
  inList_->setGeometry(224, 26, 682, 488);
  const Qt::Alignment centred = Qt::AlignCenter;
  inList_->AddColumn(QStringLiteral("序号"), 50, Qt::AlignLeft | Qt::AlignVCenter);
  inList_->AddColumn(QStringLiteral("产品编号"), 110, centred);
  inList_->AddColumn(QStringLiteral("产品名称"), 130, centred);
  inList_->AddColumn(QStringLiteral("产品品牌"), 120, centred);
  inList_->AddColumn(QStringLiteral("产品型号"), 120, centred);
  inList_->AddColumn(QStringLiteral("单位"), 50, centred);
  inList_->AddColumn(QStringLiteral("入库数量"), 90, centred);
  inList_->AddColumn(QStringLiteral("库存数量"), 0);
  inList_->AddColumn(QStringLiteral("状态"), 0);
  inList_->AddColumn(QStringLiteral("库房"), 0);
  inList_->SetSerialColumn(kColSerial);

  inListMenu_ = new QMenu(this);
  inListMenu_->setObjectName(QStringLiteral("右键_入库"));
  deleteAction_ = inListMenu_->addAction(QStringLiteral("删除选项"));
  clearAllAction_ = inListMenu_->addAction(QStringLiteral("全部清空"));

  connect(queryButton_, &QPushButton::clicked, this, &StockInPage::QueryClicked);
  connect(addButton_, &QPushButton::clicked, this, &StockInPage::AddInListRow);
  connect(clearButton_, &QPushButton::clicked, this, &StockInPage::ClearFields);
  connect(confirmButton_, &QPushButton::clicked, this, &StockInPage::ConfirmStockIn);
  connect(inList_, &ResultList::ContextMenuWanted, this,
          [this](int, const QPoint& pointer) { InListMenuWanted(pointer); });
}

void StockInPage::QueryClicked() {
  const QString typed = name_->text();
  if (typed.isEmpty()) {
    dialogs().Message(Owner(), QStringLiteral("请输入要查询的产品名称"), QStringLiteral("错误"),
                      MsgIcon::Stop);
    return;
  }
  stockInState().StockInQueryName = Trim(typed);
  quantity_->setEnabled(false);
  LookUpStockInProduct();
}

void StockInPage::LookUpStockInProduct() {
  StockInState& state = stockInState();
  state.StockInStatusMark.clear();
  session().ChosenPlace.clear();
  lookupPlace_.clear();
  for (QLineEdit* e : {number_, brand_, model_, unit_, quantity_, stock_}) e->clear();

  ChooseStoreroom(session(), [this] { ShowStorePicker(ctx_.window); });
  const QString place = session().ChosenPlace;
  if (place.isEmpty()) {
    dialogs().Message(Owner(), QStringLiteral("没有选择要入库的位置.请关闭本窗口后,重新选择."),
                      QStringLiteral("提示"));
    return;
  }
  lookupPlace_ = place;

  // A failed query is reported rather than taken for a result: an empty
  // picker would invite declaring an existing product new.
  if (!ctx_.rs.OpenStatement(StockInLookupStatement(state.StockInQueryName, place))) {
    ReportStatementError(Owner(), ctx_.rs.LastError());
    return;
  }
  if (ctx_.rs.RecordCount() != 0) {
    ProductPickerWindow picker(place, Owner());
    connect(&picker, &ProductPickerWindow::ProductTaken, this, &StockInPage::TakeProduct);
    connect(&picker, &ProductPickerWindow::NewProductDeclared, this, &StockInPage::UnlockNewProduct);
    dialogs().ExecModal(&picker);
    ctx_.rs.Close();
    return;
  }
  if (dialogs().Message(Owner(), QStringLiteral("没有查到该产品,是否需要添加?"), QStringLiteral("提示"),
                        MsgIcon::None, MsgButtons::YesNo) == MsgAnswer::Yes) {
    UnlockNewProduct();
    ctx_.rs.Close();
  }
}

void StockInPage::TakeProduct(const QStringList& cells) {
  QLineEdit* targets[] = {number_, name_, brand_, model_, unit_, stock_};
  for (int c = 0; c < 6; ++c) targets[c]->setText(cells.value(c));
  // A stock product's details are the stored ones: fields an earlier new
  // product left unlocked are locked again, only the quantity is typed.
  for (QLineEdit* e : {number_, brand_, model_, unit_}) e->setEnabled(false);
  quantity_->setEnabled(true);
}

void StockInPage::UnlockNewProduct() {
  for (QLineEdit* e : {number_, name_, brand_, model_, unit_, quantity_}) e->setEnabled(true);
  stockInState().StockInStatusMark = kNewProductMark;
}

void StockInPage::ClearFields() {
  for (QLineEdit* e : {name_, brand_, model_, unit_, quantity_, number_, stock_}) e->clear();
  quantity_->setEnabled(false);
}

}  // namespace jxc

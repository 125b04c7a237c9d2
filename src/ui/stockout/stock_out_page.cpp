#include "ui/stockout/stock_out_page.h"

#include <QAction>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

#include "ui/common/result_list.h"

namespace jxc {
namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                  int h) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(x, y, w, h);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int x, int y,
                        int w, int h) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(x, y, w, h);
  return button;
}

}  // namespace

StockOutPage::StockOutPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("产品出库"));
  resize(913, 587);
  BuildSearchControls();
  BuildOutListControls();
}

StockOutPage::~StockOutPage() = default;

void StockOutPage::BuildSearchControls() {
  MakeLabel(this, "透明标签1", QStringLiteral("产品名称(输入关键字):"), 14, 24, 128, 16);

  nameBox_ = new QLineEdit(this);
  nameBox_->setObjectName(QStringLiteral("编辑框_商品名称"));
  nameBox_->setGeometry(152, 20, 134, 25);
  connect(nameBox_, &QLineEdit::textChanged, this, [this] { RefreshNameSuggestions(); });

  searchButton_ = MakeButton(this, "按钮_出库查询", QStringLiteral("查询"), 294, 20, 66, 25);
  connect(searchButton_, &QPushButton::clicked, this, [this] { SearchStockForIssue(); });

  MakeLabel(this, "透明标签2",
            QStringLiteral("步骤:输入产品名称或关键字,查询到产品后,双击输入出库数量,添加到出库栏."),
            390, 17, 562, 15);
  MakeLabel(this, "透明标签14", QStringLiteral("如不输入关键字.为查询所有库存."), 391, 34, 185,
            15);

  results_ = new ResultList(this);
  results_->setObjectName(QStringLiteral("超级列表框1"));
  results_->setGeometry(8, 52, 901, 265);
  results_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  results_->AddColumn(QStringLiteral("商品编号"), 100, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("商品名称"), 160, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("品牌"), 75, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("型号"), 125, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("单位"), 50, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("库存数量"), 70, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("库房位置"), 100, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("备注"), 150, Qt::AlignCenter);
  results_->SetSerialColumn(kResSerial);
  connect(results_, &ResultList::RowDoubleClicked, this, [this] { AddOutListRow(); });

  // The drop-down of the name box lies over the top of the result list.
  // A plain string model: a refresh may bring thousands of names per keystroke.
  suggestionModel_ = new QStringListModel(this);
  suggestions_ = new QListView(this);
  suggestions_->setObjectName(QStringLiteral("列表框1"));
  suggestions_->setGeometry(152, 46, 134, 119);
  suggestions_->setModel(suggestionModel_);
  suggestions_->setUniformItemSizes(true);
  suggestions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  suggestions_->setSelectionMode(QAbstractItemView::SingleSelection);
  suggestions_->hide();
  suggestions_->raise();
  connect(suggestions_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (suggestions_->selectionModel()->hasSelection()) TakeSuggestion();
  });

  // Shown over the middle of the result list while a search runs.
  waitBanner_ = new QLabel(QStringLiteral("正在查询库存,请稍候……"), this);
  waitBanner_->setObjectName(QStringLiteral("图片框2"));
  waitBanner_->setGeometry(283, 208, 346, 92);
  waitBanner_->setAlignment(Qt::AlignCenter);
  waitBanner_->setFrameShape(QFrame::Box);
  waitBanner_->setAutoFillBackground(true);
  QFont bannerFont = waitBanner_->font();
  bannerFont.setPointSize(14);
  bannerFont.setBold(true);
  waitBanner_->setFont(bannerFont);
  waitBanner_->setStyleSheet(
      QStringLiteral("QLabel { background: #fff8dc; color: #8b4513; border: 2px solid #daa520; }"));
  waitBanner_->hide();
  waitBanner_->raise();
}

void StockOutPage::BuildOutListControls() {
  outGroup_ = new QGroupBox(QStringLiteral("出库栏"), this);
  outGroup_->setObjectName(QStringLiteral("分组框1"));
  outGroup_->setGeometry(7, 322, 904, 225);

  outList_ = new ResultList(outGroup_);
  outList_->setObjectName(QStringLiteral("超级列表框2"));
  outList_->setGeometry(4, 16, 896, 205);
  outList_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  outList_->AddColumn(QStringLiteral("商品编号"), 100, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("商品名称"), 165, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("品牌"), 100, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("型号"), 135, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("单位"), 45, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("出库数量"), 65, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("备注"), 80, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("指定项目"), 150, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("剩余库存"), 0, Qt::AlignCenter);
  outList_->SetSerialColumn(kOutSerial);
  connect(outList_, &ResultList::ContextMenuWanted, this,
          [this](int, const QPoint& pointer) { ShowOutListMenu(pointer); });

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("右键"));
  deleteAction_ = menu_->addAction(QStringLiteral("删除项目"));

  clearButton_ = MakeButton(this, "按钮_清空", QStringLiteral("清空"), 732, 549, 72, 34);
  connect(clearButton_, &QPushButton::clicked, this, [this] { ClearOutList(); });

  QLabel* note = MakeLabel(this, "透明标签4", QStringLiteral("注意:清空按钮将删除出库栏内所有产品"),
                           469, 555, 245, 22);
  QFont bold = note->font();
  bold.setBold(true);
  note->setFont(bold);

  confirmButton_ =
      MakeButton(this, "按钮_确认出库", QStringLiteral("确认出库"), 828, 549, 72, 34);
  connect(confirmButton_, &QPushButton::clicked, this, [this] { ConfirmStockOut(); });
}

void StockOutPage::SetNameText(const QString& text) {
  {
    const QSignalBlocker blocker(nameBox_);
    nameBox_->setText(text);
  }
  RefreshNameSuggestions();
}

QStringList StockOutPage::Suggestions() const { return suggestionModel_->stringList(); }

QWidget* StockOutPage::DialogParent() { return ctx_.window ? ctx_.window : window(); }

}  // namespace jxc

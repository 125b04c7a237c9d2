#include "ui/main/main_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include "core/text_rules.h"
#include "jxc_version.h"
#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/documents/documents_page.h"
#include "ui/main/artwork.h"
#include "ui/main/navigation_bar.h"
#include "ui/operators/operators_page.h"
#include "ui/operators/password_dialog.h"
#include "ui/projects/projects_page.h"
#include "ui/queries/ledger_query_page.h"
#include "ui/stock/stock_overview_page.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/stocktake/stocktake_page.h"
#include "ui/transfer/transfer_page.h"
// Reports.
#include "ui/reports/reports_page.h"
#include "ui/reports/stock_card_page.h"

namespace jxc {

const QString MainWindow::kHomeCaption = QStringLiteral(" 导航图 ");

namespace {

constexpr int kTabStripHeight = 21;

// The navigation: group g's single item shows page g + 1 with this caption.
const QString kPageCaptions[] = {QStringLiteral(" 产品出库 "), QStringLiteral(" 出库查询 "),
                                 QStringLiteral(" 采购入库 "), QStringLiteral(" 入库查询 "),
                                 QStringLiteral(" 项目管理 ")};
// The second item of "产品管理" shows the stock overview, the last page.
const QString kStockOverviewCaption = QStringLiteral(" 库存查询 ");
constexpr int kStockOverviewPage = 6;
// The second item of "出库查询" shows the documents of every kind.
const QString kDocumentsCaption = QStringLiteral(" 单据查询 ");
constexpr int kDocumentsPage = 7;
// Group "系统管理" (after the five above) shows the operator management.
const QString kOperatorsCaption = QStringLiteral(" 操作员管理 ");
constexpr int kOperatorsGroup = 5;
constexpr int kOperatorsPage = 8;

// A tab control used only as a location strip: the tabs along the top and
// the control's frame around the page area below them.
class LocationTabBar : public QTabBar {
 public:
  explicit LocationTabBar(QWidget* parent) : QTabBar(parent) {
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(false);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  QSize tabSizeHint(int index) const override {
    QSize s = QTabBar::tabSizeHint(index);
    s.setHeight(kTabStripHeight);
    return s;
  }

  void paintEvent(QPaintEvent* event) override {
    QTabBar::paintEvent(event);
    // The pane goes on top: the style draws the selected tab reaching into
    // the pane, which would otherwise show through the transparent pages.
    QPainter p(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, kTabStripHeight - 1, width(), height() - kTabStripHeight + 1);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = QSize(width(), kTabStripHeight);
    frame.tabBarRect = QRect(0, 0, width(), kTabStripHeight);
    frame.selectedTabRect = tabRect(currentIndex());
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
  }
};

template <typename T>
T* Place(T* widget, const char* name, int x, int y, int w, int h) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

QToolButton* ImageButton(QWidget* parent, const char* name, int x, int y, HomeArt art, const QString& caption) {
  auto* b = Place(new QToolButton(parent), name, x, y, 110, 110);
  b->setIcon(QIcon(HomeButtonPixmap(art, caption, 110)));
  b->setIconSize(QSize(106, 106));
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Workspace> workspace, QWidget* parent)
    : QMainWindow(parent), workspace_(std::move(workspace)), context_{*workspace_, this} {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("澜岳进销存系统 版本:v" JXC_VERSION));
  setAttribute(Qt::WA_DeleteOnClose);
  SetOuterSize(this, QSize(1111, 662), false);
  CenterOnScreen(this);

  // Created handler, step 1: the login's connection serves this window and every page.
  workspace_->Connect();

  BuildControls();

  // Step 2: the operator is online.
  RunStateUpdate(true);
  // Steps 3 to 6 (the hover tips were attached with the buttons).
  ApplyRights();
  RefreshLowStock();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);

  navigation_ = Place(new NavigationBar(client), "卷帘式菜单1", 4, 3, 176, 608);
  QFont navFont;
  navFont.setFamilies(ChineseFontFamilies());
  navFont.setPointSize(10);
  navigation_->setFont(navFont);
  const struct {
    const char* group;
    const char* item;
  } groups[] = {{"产品管理", "产品出库"},
                {"出库查询", "出库明细查询"},
                {"采购管理", "采购入库"},
                {"入库查询", "入库明细查询"},
                {"项目管理", "添加/删除项目"}};
  for (const auto& g : groups) {
    const int group = navigation_->AddGroup(QString::fromUtf8(g.group));
    navigation_->AddItem(group, QString::fromUtf8(g.item));
  }
  navigation_->AddItem(0, QStringLiteral("库存查询"));
  navigation_->AddItem(1, QStringLiteral("单据查询"));
  // Stocktake: the third item of "产品管理".
  stocktakeItem_ = navigation_->AddItem(0, QStringLiteral("库存盘点"));
  // Reports: the stock card and the report page, in the ledger-query group.
  stockCardItem_ = navigation_->AddItem(1, QStringLiteral("商品明细账"));
  reportsItem_ = navigation_->AddItem(1, QStringLiteral("统计报表"));
  // Only who may manage operators sees the group at all.
  if (workspace_->MyRights().mayManageOperators)
    navigation_->AddItem(navigation_->AddGroup(QStringLiteral("系统管理")), QStringLiteral("操作员管理"));
  navigation_->setCurrentIndex(0);
  connect(navigation_, &NavigationBar::ItemClicked, this, &MainWindow::OnNavigationItem);

  tabs_ = Place(new LocationTabBar(client), "选择夹1", 184, 0, 920, 612);
  tabs_->addTab(QStringLiteral("当前位置"));
  tabs_->addTab(kHomeCaption);
  tabs_->setCurrentIndex(0);

  backHome_ = Place(new QLabel(QStringLiteral("回首页"), client), "标签1", 324, 5, 36, 12);
  QFont linkFont;
  linkFont.setFamilies(ChineseFontFamilies());
  linkFont.setPixelSize(12);
  linkFont.setUnderline(true);
  backHome_->setFont(linkFont);
  backHome_->setStyleSheet(QStringLiteral("color: #0033cc;"));
  backHome_->setCursor(Qt::PointingHandCursor);
  backHome_->installEventFilter(this);

  pages_ = Place(new QStackedWidget(client), "高级选择夹1", 187, 22, 913, 587);
  pages_->addWidget(BuildHomePage());
  stockOut_ = new StockOutPage(context_, pages_);
  outLedger_ = new LedgerQueryPage(context_, LedgerBook::Issue, pages_);
  stockIn_ = new StockInPage(context_, pages_);
  inLedger_ = new LedgerQueryPage(context_, LedgerBook::Receipt, pages_);
  projects_ = new ProjectsPage(context_, pages_);
  stockOverview_ = new StockOverviewPage(context_, pages_);
  documents_ = new DocumentsPage(context_, pages_);
  const std::pair<QWidget*, const char*> named[] = {
      {stockOut_, "产品出库"}, {outLedger_, "出库查询"},     {stockIn_, "采购入库"},  {inLedger_, "入库查询"},
      {projects_, "项目设置"}, {stockOverview_, "库存查询"}, {documents_, "单据查询"}};
  for (const auto& [page, name] : named) {
    if (page->objectName().isEmpty()) page->setObjectName(QString::fromUtf8(name));
    pages_->addWidget(page);
  }
  if (workspace_->MyRights().mayManageOperators) {
    operators_ = new OperatorsPage(context_, pages_);
    pages_->addWidget(operators_);
  }
  stocktake_ = new StocktakePage(context_, pages_);
  pages_->addWidget(stocktake_);
  connect(stocktake_, &StocktakePage::Booked, this, &MainWindow::RefreshLowStock);
  // Reports.
  stockCard_ = new StockCardPage(context_, pages_);
  pages_->addWidget(stockCard_);
  reports_ = new ReportsPage(context_, pages_);
  pages_->addWidget(reports_);
  // 库存调拨: under "产品管理" for who may issue goods, its page after the others.
  if (workspace_->MyRights().mayIssue) {
    transferItem_ = navigation_->AddItem(0, QStringLiteral("库存调拨"));
    transfer_ = new TransferPage(context_, pages_);
    pages_->addWidget(transfer_);
    connect(transfer_, &TransferPage::Booked, this, &MainWindow::RefreshLowStock);
  }
  pages_->setCurrentIndex(0);
  // The label sits in the tab strip, above the tab control.
  backHome_->raise();
  // Every operator changes his own password: a link beside "回首页".
  passwordButton_ = Place(new QToolButton(client), "按钮_修改密码", 370, 1, 56, 20);
  passwordButton_->setText(QStringLiteral("修改密码"));
  passwordButton_->setFont(linkFont);
  passwordButton_->setAutoRaise(true);
  passwordButton_->setStyleSheet(QStringLiteral("QToolButton { color: #0033cc; border: none; }"));
  passwordButton_->setCursor(Qt::PointingHandCursor);
  passwordButton_->raise();
  connect(passwordButton_, &QToolButton::clicked, this, [this] { ChangeOwnPassword(*workspace_, this); });
  // The window's default size is its smallest; beyond it the navigation
  // grows down, the strip and the pages (and their lists) take the rest.
  fit_ = new ElasticLayout(client);
  fit_->Add(navigation_, kGrowDown);
  fit_->Add(tabs_, kGrow);
  fit_->Add(pages_, kGrow);
  FitToWindow();

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("状态条1"));
  setStatusBar(bar);
  const int widths[] = {200, 300, 250, 0};
  const QString texts[] = {QStringLiteral("就绪"), QStringLiteral("北京时间："),
                           QStringLiteral("澜岳进销存系统（仅限本公司内部使用）"), QStringLiteral("操作员：")};
  for (int i = 0; i < 4; ++i) {
    panes_[i] = new QLabel(texts[i], bar);
    panes_[i]->setObjectName(QStringLiteral("状态条1_%1").arg(i));
    panes_[i]->setFrameShape(QFrame::NoFrame);
    if (widths[i] > 0) {
      panes_[i]->setFixedWidth(widths[i]);
      bar->addWidget(panes_[i]);
    } else {
      bar->addWidget(panes_[i], 1);  // the rest of the bar
    }
  }

  lowStock_ = new QLabel(bar);
  lowStock_->setObjectName(QStringLiteral("状态条1_低库存"));
  lowStock_->setCursor(Qt::PointingHandCursor);
  lowStock_->installEventFilter(this);
  bar->addPermanentWidget(lowStock_);
  // A committed booking changes stock: the count is read again.
  connect(stockOut_, &StockOutPage::Booked, this, &MainWindow::RefreshLowStock);
  connect(stockIn_, &StockInPage::Booked, this, &MainWindow::RefreshLowStock);
  connect(stockOverview_, &StockOverviewPage::MinimumChanged, this, &MainWindow::RefreshLowStock);
  connect(documents_, &DocumentsPage::Booked, this, &MainWindow::RefreshLowStock);

  clock_ = new QTimer(this);
  clock_->setObjectName(QStringLiteral("时钟1"));
  clock_->setInterval(1000);
  connect(clock_, &QTimer::timeout, this, &MainWindow::OnClockTick);
  clock_->start();
  // 时钟2 ticks once a minute and has nothing to do.
  idle_ = new QTimer(this);
  idle_->setObjectName(QStringLiteral("时钟2"));
  idle_->setInterval(60000);
  idle_->start();
}

QWidget* MainWindow::BuildHomePage() {
  auto* home = new QWidget;
  home->setObjectName(QStringLiteral("空白页"));
  struct Target {
    const char* name;
    int x, y;
    HomeArt art;
    const char* tip;
    int page;
  };
  const Target targets[] = {{"超级按钮1", 37, 44, HomeArt::StockOut, "产品出库", 1},
                            {"超级按钮2", 217, 44, HomeArt::OutQuery, "出库查询", 2},
                            {"超级按钮5", 37, 224, HomeArt::InQuery, "入库查询", 4},
                            {"超级按钮6", 37, 404, HomeArt::Projects, "项目管理", 5}};
  // 气球提示框1: each image button carries its hover tip, no icon.
  for (const Target& t : targets) {
    const QString tip = QString::fromUtf8(t.tip);
    QToolButton* b = ImageButton(home, t.name, t.x, t.y, t.art, tip);
    b->setToolTip(tip);
    const int page = t.page;
    connect(b, &QToolButton::clicked, this, [this, page] { ShowPage(page, kPageCaptions[page - 1]); });
  }
  auto* divider = Place(new QLabel(home), "图片框1", 712, 68, 3, 555);
  divider->setPixmap(DividerPixmap(3, 555));
  Place(new QLabel(home), "透明标签8", 714, 64, 208, 16);
  return home;
}

void MainWindow::ApplyRights() {
  // The pages disable what their operator may not do; the navigation leaves
  // out the stock-in page of an operator who may not receive goods.
  const Rights& rights = workspace_->MyRights();
  if (!rights.mayReceive) navigation_->SetItemEnabled(2, 0, false);
  panes_[3]->setText(QStringLiteral("操作员：") +
                     (rights.seesEveryStoreroom ? QStringLiteral("超级管理员") : workspace_->Me().storeroom));
}

bool MainWindow::RunStateUpdate(bool online) {
  QString error;
  const bool ok = workspace_->SetOnline(online, &error);
  if (!ok) ReportStatementError(this, QStringLiteral("更新登录状态时"), error);
  return ok;
}

void MainWindow::ShowPage(int page, const QString& caption) {
  tabs_->setTabText(1, caption);
  pages_->setCurrentIndex(page);
}

int MainWindow::CurrentPage() const { return pages_->currentIndex(); }

QString MainWindow::LocationCaption() const { return tabs_->tabText(1); }

QString MainWindow::StatusText(int pane) const { return pane >= 0 && pane < 4 ? panes_[pane]->text() : QString(); }

void MainWindow::RefreshLowStock() {
  const std::optional<int> low = workspace_->CountBelowMinimum();
  lowStock_->setVisible(low.has_value());
  lowStock_->setText(QStringLiteral("低库存: ") + QString::number(low.value_or(0)));
}

void MainWindow::OnNavigationItem(int group, int item) {
  if (group == 0 && item == stocktakeItem_) {
    ShowPage(pages_->indexOf(stocktake_), QStringLiteral(" 库存盘点 "));
    return;
  }
  if (transfer_ && group == 0 && item == transferItem_) {
    ShowPage(pages_->indexOf(transfer_), QStringLiteral(" 库存调拨 "));
    return;
  }
  // Reports.
  if (group == 1 && item == stockCardItem_) {
    ShowPage(pages_->indexOf(stockCard_), QStringLiteral(" 商品明细账 "));
    return;
  }
  if (group == 1 && item == reportsItem_) {
    ShowPage(pages_->indexOf(reports_), QStringLiteral(" 统计报表 "));
    return;
  }
  if (group == 0 && item == 1) {
    ShowPage(kStockOverviewPage, kStockOverviewCaption);
    return;
  }
  if (group == 1 && item == 1) {
    ShowPage(kDocumentsPage, kDocumentsCaption);
    return;
  }
  if (group == kOperatorsGroup && item == 0 && operators_) {
    ShowPage(kOperatorsPage, kOperatorsCaption);
    operators_->Reload();
    return;
  }
  if (item != 0 || group < 0 || group > 4) return;
  ShowPage(group + 1, kPageCaptions[group]);
}

void MainWindow::OnBackHome() {
  if (pages_->currentIndex() != 0) {
    pages_->setCurrentIndex(0);
    tabs_->setTabText(1, kHomeCaption);
    return;
  }
  dialogs().Message(this, QStringLiteral("你当前已经处于首页位置！"), QString(), MsgIcon::Information, MsgButtons::Ok);
}

void MainWindow::OnClockTick() {
  // The ledgers' time, not the PC's wall clock: the time server's when known,
  // else the PC clock at UTC+8, whatever the PC's own time zone.
  panes_[1]->setText(QStringLiteral("北京时间：") + DateTimeText(workspace_->BeijingNow()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == backHome_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    OnBackHome();
    return true;
  }
  if (watched == lowStock_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ShowPage(kStockOverviewPage, kStockOverviewCaption);
    stockOverview_->ShowLowStock();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (fit_) FitToWindow();
}

void MainWindow::FitToWindow() { fit_->Fit(size() - minimumSize()); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeConfirmed_) {
    event->accept();
    return;
  }
  if (dialogs().Message(this, QStringLiteral("是否关闭程序?"), QStringLiteral("提示"), MsgIcon::None,
                        MsgButtons::YesNo) != MsgAnswer::Yes) {
    event->ignore();
    return;
  }
  // A failed update is reported; the window closes all the same.
  RunStateUpdate(false);
  workspace_->Disconnect();
  closeConfirmed_ = true;
  event->accept();
}

}  // namespace jxc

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
#include "ui/reports/reports_page.h"
#include "ui/reports/stock_card_page.h"
#include "ui/stock/stock_overview_page.h"
#include "ui/stockcheck/stock_check_page.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/stocktake/stocktake_page.h"
#include "ui/transfer/transfer_page.h"

namespace jxc {

const QString MainWindow::kHomeCaption = QStringLiteral(" 导航图 ");

namespace {

constexpr int kTabStripHeight = 21;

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

QToolButton* ImageButton(QWidget* parent, const char* name, int x, int y, HomeArt art, const QString& caption) {
  auto* b = Placed(new QToolButton(parent), name, x, y, 110, 110);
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

  navigation_ = Placed(new NavigationBar(client), "卷帘式菜单1", 4, 3, 176, 608);
  QFont navFont;
  navFont.setFamilies(ChineseFontFamilies());
  navFont.setPointSize(10);
  navigation_->setFont(navFont);
  // An item for each row made for the operator; a group where its first item stands.
  const Rights& rights = workspace_->MyRights();
  QStringList groups;
  for (const NavigationEntry& entry : NavigationTable()) {
    if (!entry.MadeFor(rights)) continue;
    const QString caption = QString::fromUtf8(entry.group);
    int group = int(groups.indexOf(caption));
    if (group < 0) {
      group = navigation_->AddGroup(caption);
      groups << caption;
    }
    items_.push_back({group, navigation_->AddItem(group, QString::fromUtf8(entry.item)), &entry});
  }
  navigation_->setCurrentIndex(0);
  connect(navigation_, &NavigationBar::ItemClicked, this, &MainWindow::OnNavigationItem);

  tabs_ = Placed(new LocationTabBar(client), "选择夹1", 184, 0, 920, 612);
  tabs_->addTab(QStringLiteral("当前位置"));
  tabs_->addTab(kHomeCaption);
  tabs_->setCurrentIndex(0);

  backHome_ = Placed(new QLabel(QStringLiteral("回首页"), client), "标签1", 324, 5, 36, 12);
  QFont linkFont;
  linkFont.setFamilies(ChineseFontFamilies());
  linkFont.setPixelSize(12);
  linkFont.setUnderline(true);
  backHome_->setFont(linkFont);
  backHome_->setStyleSheet(QStringLiteral("color: #0033cc;"));
  backHome_->setCursor(Qt::PointingHandCursor);
  backHome_->installEventFilter(this);

  pages_ = Placed(new QStackedWidget(client), "高级选择夹1", 187, 22, 913, 587);
  pages_->addWidget(BuildHomePage());
  for (const NavigationEntry& entry : NavigationTable()) {
    if (!entry.MadeFor(rights)) continue;
    QWidget* page = entry.make(context_, pages_);
    page_[size_t(entry.page)] = page;
    pages_->addWidget(page);
  }
  pages_->setCurrentIndex(0);
  // The label sits in the tab strip, above the tab control.
  backHome_->raise();
  // Every operator changes his own password: a link beside "回首页".
  passwordButton_ = Placed(new QToolButton(client), "按钮_修改密码", 370, 1, 56, 20);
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
  connect(StockOut(), &StockOutPage::Booked, this, &MainWindow::RefreshLowStock);
  connect(StockIn(), &StockInPage::Booked, this, &MainWindow::RefreshLowStock);
  connect(StockPage(), &StockOverviewPage::MinimumChanged, this, &MainWindow::RefreshLowStock);
  connect(Documents(), &DocumentsPage::Booked, this, &MainWindow::RefreshLowStock);
  connect(Stocktake(), &StocktakePage::Booked, this, &MainWindow::RefreshLowStock);
  if (TransferPage* transfer = Transfer()) connect(transfer, &TransferPage::Booked, this, &MainWindow::RefreshLowStock);
  // The "查看" links of the booking pages lead to 单据查询.
  connect(StockOut(), &StockOutPage::DocumentWanted, this, &MainWindow::ShowDocument);
  if (StockInPage* in = StockIn()) connect(in, &StockInPage::DocumentWanted, this, &MainWindow::ShowDocument);
  connect(Stocktake(), &StocktakePage::DocumentWanted, this, &MainWindow::ShowDocument);
  // 按账面修正 leaves the count to the stocktake page.
  connect(StockCheck(), &StockCheckPage::CountWanted, this, [this](const QString& place) {
    ShowEntry(NavigationEntryOf(PageId::Stocktake));
    Stocktake()->ContinueCountIn(place);
  });
  if (TransferPage* transfer = Transfer()) {
    connect(transfer, &TransferPage::DocumentWanted, this, &MainWindow::ShowDocument);
    // "待签收" leads to the transfers in transit to the operator's storeroom.
    connect(transfer, &TransferPage::PendingWanted, this, [this] {
      ShowEntry(NavigationEntryOf(PageId::Documents));
      Documents()->ShowIncomingInTransit();
    });
  }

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
    PageId page;
  };
  const Target targets[] = {{"超级按钮1", 37, 44, HomeArt::StockOut, "产品出库", PageId::StockOut},
                            {"超级按钮2", 217, 44, HomeArt::OutQuery, "出库查询", PageId::OutLedger},
                            {"超级按钮5", 37, 224, HomeArt::InQuery, "入库查询", PageId::InLedger},
                            {"超级按钮6", 37, 404, HomeArt::Projects, "项目管理", PageId::Projects}};
  // 气球提示框1: each image button carries its hover tip, no icon.
  for (const Target& t : targets) {
    const QString tip = QString::fromUtf8(t.tip);
    QToolButton* b = ImageButton(home, t.name, t.x, t.y, t.art, tip);
    b->setToolTip(tip);
    const NavigationEntry* entry = &NavigationEntryOf(t.page);
    connect(b, &QToolButton::clicked, this, [this, entry] { ShowEntry(*entry); });
  }
  auto* divider = Placed(new QLabel(home), "图片框1", 712, 68, 3, 555);
  divider->setPixmap(DividerPixmap(3, 555));
  Placed(new QLabel(home), "透明标签8", 714, 64, 208, 16);
  return home;
}

void MainWindow::ApplyRights() {
  // The pages disable what their operator may not do; the navigation greys
  // the items whose right he lacks.
  const Rights& rights = workspace_->MyRights();
  for (const NavigationItem& i : items_) {
    if (i.entry->EnabledFor(rights)) continue;
    navigation_->SetItemEnabled(i.group, i.item, false);
    // A greyed item says on hover which right is missing.
    navigation_->ItemButton(i.group, i.item)->setToolTip(MissingRightText(i.entry->enabledFor));
  }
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
  PlaceLinks();
  pages_->setCurrentIndex(page);
}

void MainWindow::PlaceLinks() {
  // "回首页" and "修改密码" stand right of the location tab; a caption longer
  // than the form's room pushes them along instead of lying under them.
  constexpr int kHomeLinkX = 324, kPasswordX = 370, kGap = 4;
  const int tabEnd = tabs_->x() + tabs_->tabRect(1).right() + 1 + kGap;
  const int shift = std::max(0, tabEnd - kHomeLinkX);
  backHome_->move(kHomeLinkX + shift, backHome_->y());
  passwordButton_->move(kPasswordX + shift, passwordButton_->y());
}

int MainWindow::CurrentPage() const { return pages_->currentIndex(); }

QString MainWindow::LocationCaption() const { return tabs_->tabText(1); }

QString MainWindow::StatusText(int pane) const { return pane >= 0 && pane < 4 ? panes_[pane]->text() : QString(); }

void MainWindow::RefreshLowStock() {
  const std::optional<int> low = workspace_->CountBelowMinimum();
  lowStock_->setVisible(low.has_value());
  lowStock_->setText(QStringLiteral("低库存: ") + QString::number(low.value_or(0)));
}

void MainWindow::ShowDocument(const QString& number) {
  ShowEntry(NavigationEntryOf(PageId::Documents));
  Documents()->OpenDocument(number);
}

void MainWindow::OnNavigationItem(int group, int item) {
  for (const NavigationItem& i : items_) {
    if (i.group != group || i.item != item) continue;
    ShowEntry(*i.entry);
    if (i.entry->entered) i.entry->entered(page_[size_t(i.entry->page)]);
    return;
  }
}

void MainWindow::ShowEntry(const NavigationEntry& entry) {
  ShowPage(pages_->indexOf(page_[size_t(entry.page)]), QString::fromUtf8(entry.caption));
}

template <typename P>
P* MainWindow::PageAs(PageId page) const {
  return static_cast<P*>(page_[size_t(page)]);
}

StockOutPage* MainWindow::StockOut() const { return PageAs<StockOutPage>(PageId::StockOut); }
LedgerQueryPage* MainWindow::OutLedger() const { return PageAs<LedgerQueryPage>(PageId::OutLedger); }
StockInPage* MainWindow::StockIn() const { return PageAs<StockInPage>(PageId::StockIn); }
LedgerQueryPage* MainWindow::InLedger() const { return PageAs<LedgerQueryPage>(PageId::InLedger); }
ProjectsPage* MainWindow::Projects() const { return PageAs<ProjectsPage>(PageId::Projects); }
StockOverviewPage* MainWindow::StockPage() const { return PageAs<StockOverviewPage>(PageId::StockOverview); }
DocumentsPage* MainWindow::Documents() const { return PageAs<DocumentsPage>(PageId::Documents); }
OperatorsPage* MainWindow::Operators() const { return PageAs<OperatorsPage>(PageId::Operators); }
StocktakePage* MainWindow::Stocktake() const { return PageAs<StocktakePage>(PageId::Stocktake); }
StockCardPage* MainWindow::StockCard() const { return PageAs<StockCardPage>(PageId::StockCard); }
ReportsPage* MainWindow::Reports() const { return PageAs<ReportsPage>(PageId::Reports); }
TransferPage* MainWindow::Transfer() const { return PageAs<TransferPage>(PageId::Transfer); }
StockCheckPage* MainWindow::StockCheck() const { return PageAs<StockCheckPage>(PageId::StockCheck); }

void MainWindow::OnBackHome() {
  if (pages_->currentIndex() != 0) {
    pages_->setCurrentIndex(0);
    tabs_->setTabText(1, kHomeCaption);
    PlaceLinks();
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
    ShowEntry(NavigationEntryOf(PageId::StockOverview));
    StockPage()->ShowLowStock();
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

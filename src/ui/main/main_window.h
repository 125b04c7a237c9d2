#pragma once
// The working window: navigation bar, the pages of the business functions,
// the location tab strip and the status bar.
#include <QMainWindow>
#include <array>
#include <memory>
#include <vector>

#include "ui/common/main_context.h"
#include "ui/main/navigation_table.h"

class QLabel;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;

namespace jxc {

class ElasticLayout;
class NavigationBar;
class StockOutPage;
class LedgerQueryPage;
class StockInPage;
class ProjectsPage;
class StockOverviewPage;
class DocumentsPage;
class OperatorsPage;
class StocktakePage;
// Reports.
class StockCardPage;
class ReportsPage;
class TransferPage;
class StockCheckPage;
class Workspace;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Tab captions written when a page is shown, by page index.
  static const QString kHomeCaption;  // " 导航图 "

  // Works in the workspace of the login that opened it (connected here when
  // it is not yet) and owns it from then on.
  explicit MainWindow(std::unique_ptr<Workspace> workspace, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Writes the second tab's caption, then makes the page current.
  void ShowPage(int page, const QString& caption);
  int CurrentPage() const;
  QString LocationCaption() const;  // the second tab's caption
  QString StatusText(int pane) const;

  MainContext& Context() { return context_; }
  Workspace& Work() { return *workspace_; }
  NavigationBar* Navigation() const { return navigation_; }
  QStackedWidget* Pages() const { return pages_; }
  // The pages (navigation_table.h); nullptr for one not made for the operator.
  StockOutPage* StockOut() const;
  LedgerQueryPage* OutLedger() const;
  StockInPage* StockIn() const;
  LedgerQueryPage* InLedger() const;
  ProjectsPage* Projects() const;
  StockOverviewPage* StockPage() const;
  DocumentsPage* Documents() const;
  // Page "操作员管理", made only for an operator who may manage operators.
  OperatorsPage* Operators() const;
  StocktakePage* Stocktake() const;
  StockCardPage* StockCard() const;
  ReportsPage* Reports() const;
  // Page "库存调拨", made only for an operator who may issue goods.
  TransferPage* Transfer() const;
  StockCheckPage* StockCheck() const;
  QToolButton* PasswordButton() const { return passwordButton_; }  // "修改密码"
  // Status-bar label "低库存: N" of the operator's storeroom; clicking it
  // lists those rows. Hidden while the count cannot be read.
  QLabel* LowStockLabel() const { return lowStock_; }
  void RefreshLowStock();
  // "查看" beside a booking: 单据查询 with that document listed and selected.
  void ShowDocument(const QString& number);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildHomePage();
  void OnNavigationItem(int group, int item);
  // Shows the page of a row with the row's caption.
  void ShowEntry(const NavigationEntry& entry);
  template <typename P>
  P* PageAs(PageId page) const;
  void OnBackHome();
  void OnClockTick();
  void ApplyRights();
  bool RunStateUpdate(bool online);
  // Places the shell's controls and sizes every page for the window's size.
  void FitToWindow();
  void PlaceLinks();

  std::unique_ptr<Workspace> workspace_;  // 数据库连接1 and the operator
  MainContext context_;

  NavigationBar* navigation_ = nullptr;  // 卷帘式菜单1
  QTabBar* tabs_ = nullptr;              // 选择夹1
  QLabel* backHome_ = nullptr;           // 标签1
  QStackedWidget* pages_ = nullptr;      // 高级选择夹1
  QLabel* panes_[4] = {};                // 状态条1
  QTimer* clock_ = nullptr;              // 时钟1
  QTimer* idle_ = nullptr;               // 时钟2
  std::array<QWidget*, kPageIdCount> page_{};
  // The navigation bar's items and their rows.
  struct NavigationItem {
    int group, item;
    const NavigationEntry* entry;
  };
  std::vector<NavigationItem> items_;
  QToolButton* passwordButton_ = nullptr;
  QLabel* lowStock_ = nullptr;
  // Grows the navigation, the tab strip and the pages with the window.
  ElasticLayout* fit_ = nullptr;
  bool closeConfirmed_ = false;
};

}  // namespace jxc

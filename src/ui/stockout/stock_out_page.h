#pragma once
// Page "产品出库" of MainWindow: the stock search with its name suggestions,
// the out-list the operator collects, and the confirmation that books the
// out-list and prints the issue sheet. The stock rows and the out-list lines
// are kept as values beside the lists, which only show them.
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "ledger/issue/issue_booking.h"
#include "ledger/issue/issue_lookup.h"
#include "ui/common/main_context.h"
#include "ui/storeroom/scan_controller.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPoint;
class QPushButton;
class QStringListModel;
class QCompleter;

namespace jxc {

class ResultList;

// Columns of the search result list "超级列表框1".
enum ResultColumn : int {
  kResSerial = 0,
  kResNum = 1,
  kResName = 2,
  kResBrand = 3,
  kResModel = 4,  // tab_total.unit
  kResUnit = 5,   // tab_total.specs
  kResStock = 6,
  kResPlace = 7,
  kResRemark = 8,
};

// Columns of the out-list "超级列表框2".
enum OutColumn : int {
  kOutSerial = 0,
  kOutNum = 1,
  kOutName = 2,
  kOutBrand = 3,
  kOutModel = 4,
  kOutUnit = 5,
  kOutQuantity = 6,
  kOutRemark = 7,
  kOutProject = 8,
};

// Told when no trusted time could be had for a booking: nothing was booked.
QString NoBookingTimeText();

class StockOutPage : public QWidget, public ScanController {
  Q_OBJECT
 public:
  StockOutPage(MainContext& context, QWidget* parent = nullptr);
  ~StockOutPage() override;

  // Handlers, one per control event (public so the page can be driven as a
  // whole from outside, as MainWindow's events do).
  void RefreshNameSuggestions();                      // 编辑框_商品名称 content changed
  void TakeSuggestion();                              // 列表框1 selection changed
  void SearchStockForIssue();                         // 按钮_出库查询 clicked
  void AddOutListRow();                               // 超级列表框1 double-clicked
  void ShowOutListMenu(const QPoint& globalPointer);  // 超级列表框2 right-clicked
  void DeleteSelectedOutListRow();                    // "删除项目" chosen
  void ClearOutList();                                // 按钮_清空 clicked
  // 按钮_确认出库 clicked. True when the out-list was booked (also an empty one).
  bool ConfirmStockOut();

  // Sets the name box from the program; like typing, it refreshes the
  // suggestions exactly once, also when the text does not change.
  void SetNameText(const QString& text);

  // The out-list: its lines and the one place a line is added to both.
  const std::vector<IssueLine>& OutLines() const { return lines_; }
  void AppendOutLine(IssueLine line);

  QLineEdit* nameBox() const { return nameBox_; }
  // The suggestion list "列表框1" and its items.
  QListView* suggestionList() const { return suggestions_; }
  QStringList Suggestions() const;
  ResultList* resultList() const { return results_; }
  ResultList* outList() const { return outList_; }
  QLabel* waitBanner() const { return waitBanner_; }
  QMenu* outListMenu() const { return menu_; }

  // Scanning: "扫码" with the project of the run in "指定项目" beside it.
  QLineEdit* scanProjectBox() const { return scanProject_; }

 Q_SIGNALS:
  // An out-list was booked and committed: the stock changed.
  void Booked();
  // "查看" beside a booked document in the status line.
  void DocumentWanted(const QString& number);

 protected:
  void showEvent(QShowEvent* event) override;
  // The keyboard: the name box walks its suggestions, Enter on a result row adds it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  ScanPlace WhereToScan() override;
  ScanReply KnownCode(const QString& code, const ScannedProduct& product, const QString& storeroom) override;
  int ScanLineCount() const override { return int(lines_.size()); }
  ScanReply TypedForLine(int line, const QString& typed) override;

 private:
  void BuildSearchControls();
  void BuildScanControls();
  // The storeroom's projects for the completion of "指定项目".
  void LoadScanProjects();
  // Shows line i's quantity after a scan changed it.
  void ShowLineQuantity(int i);
  void BuildOutListControls();
  // Lets the lists grow with the page beyond its design size.
  void FitToPage();
  void EmptyResults();
  // Lists the stock of `place` the name box text `keyword` finds; false when
  // the page went away meanwhile.
  bool FillResults(const QString& keyword, const QString& place);
  // Enter in the name box: the suggestion walked to, else the typed text, searched.
  void SearchFromNameBox();
  // Moves the suggestion the keyboard walks to by `step`.
  void WalkSuggestions(int step);
  // The sheet of the out-list; the document number "" on a database without documents.
  void PrintIssueSheet(const QString& timeText, const QString& documentNumber);
  QWidget* DialogParent();

  MainContext& ctx_;
  // The project the last line went to: a picker closed without a choice keeps it.
  QString lastProject_;
  QLineEdit* nameBox_ = nullptr;
  QListView* suggestions_ = nullptr;
  QStringListModel* suggestionModel_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  ResultList* results_ = nullptr;
  QLabel* waitBanner_ = nullptr;
  QGroupBox* outGroup_ = nullptr;
  ResultList* outList_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* deleteAction_ = nullptr;
  std::vector<StockRow> stockRows_;  // row i of the result list (once shown)
  std::vector<IssueLine> lines_;     // row i of the out-list
  bool searching_ = false;
  QLineEdit* scanProject_ = nullptr;
  QCompleter* projectCompleter_ = nullptr;
  QStringList scanProjects_;
  unsigned resultGeneration_ = 0;  // bumped whenever the result list is emptied
  // The search the result list shows, read again on showing the page once a
  // booking of this login changed the stock.
  bool searched_ = false;
  QString searchedKeyword_, searchedPlace_;
  int seenBookings_ = 0;
  bool walkingSuggestions_ = false;  // the keyboard moves the highlight: nothing is taken yet
  bool clickingSuggestion_ = false, tookByClick_ = false;
};

}  // namespace jxc

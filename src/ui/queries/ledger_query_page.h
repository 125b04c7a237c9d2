#pragma once
// Pages "出库查询" and "入库查询" of MainWindow: one ledger (chu_ku or ru_ku) of
// one storeroom by product name, product number, project (issue ledger only)
// or date range, with its total and the export of the list.
#include <QWidget>
#include <memory>
#include <vector>

#include "core/date_time.h"
#include "ledger/reports/ledger_query.h"
#include "ui/common/main_context.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace jxc {

class DateRange;
class ResultList;
class Workspace;

class LedgerQueryPage : public QWidget {
  Q_OBJECT
 public:
  LedgerQueryPage(MainContext& context, LedgerBook book, QWidget* parent = nullptr);
  ~LedgerQueryPage() override;

  // "查询" after the total was emptied: criterion check, storeroom rule, query,
  // result list and total.
  void RunQuery();

 private:
  struct TextCriterion {
    LedgerCriterion criterion;
    QRadioButton* radio;
    QLineEdit* edit;
  };

  // A criterion radio button was clicked: its edit box (or, for the time
  // range, the two pickers) is enabled; the other criteria are disabled and emptied.
  void SelectCriterion(QRadioButton* clicked);
  // Before a preset fills the pickers: selects the time range, locks and
  // empties the text criteria.
  void SelectTimeRange();

  Workspace& workspace_;
  QWidget* window_;  // parent of the message boxes
  LedgerBook book_;
  std::vector<TextCriterion> textCriteria_;
  QRadioButton* timeRadio_ = nullptr;
  std::unique_ptr<DateRange> range_;
  ResultList* list_ = nullptr;
  QLabel* total_ = nullptr;
  QPushButton* exportButton_ = nullptr;
};

}  // namespace jxc

#pragma once
// What the two ledger-query pages ("出库查询", "入库查询") share: the criterion
// radio buttons, the date presets and the query run itself. Each page builds
// its own controls and hands them over in a LedgerControls.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/date_time.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace jxc {

class ResultList;
struct MainContext;

struct LedgerTextCriterion {
  QRadioButton* radio;
  QLineEdit* edit;
  QString firstPiece;  // e.g. "select * from chu_ku where name like '%"
};

struct LedgerControls {
  std::vector<LedgerTextCriterion> textCriteria;
  QRadioButton* timeRadio = nullptr;
  QDateTimeEdit* start = nullptr;
  QDateTimeEdit* end = nullptr;
  QString timeFirstPiece;  // e.g. "select * from chu_ku where time>= '"
  ResultList* list = nullptr;
  QLabel* total = nullptr;
  QPushButton* exportButton = nullptr;
  // Record-set columns written to list columns 1, 2, … (column 0 is "序号").
  QStringList fields;
  int quantityColumn = 0;  // list column summed into the total
};

// A criterion radio button was clicked: its edit box (or, for the time range,
// the two pickers) is enabled; the other criteria are disabled and emptied.
void SelectLedgerCriterion(const LedgerControls& page, QRadioButton* clicked);

// A preset button: selects the time range, locks the text criteria and fills
// both pickers with the preset's values for Now(), with the display formats
// "yyyy-MM-dd 00:00:00" / "yyyy-MM-dd 23:59:59".
void ApplyLedgerPreset(const LedgerControls& page, DatePreset preset);

// The query of both pages: criterion check, storeroom rule, statement,
// result list with row numbers and the total of the quantity column.
void RunLedgerQuery(MainContext& context, const LedgerControls& page);

// Helpers the pages use to lay out their controls.
QDateTimeEdit* MakeDatePicker(QWidget* page, const QString& name, int x, int y);
QPushButton* MakeButton(QWidget* page, const QString& name, const QString& caption, int x, int y,
                        int w, int h);
QRadioButton* MakeRadio(QWidget* page, const QString& name, const QString& caption, int x, int y,
                        int w, int h);
// Created disabled: a criterion box is enabled by its radio button.
QLineEdit* MakeCriterionEdit(QWidget* page, const QString& name, int x, int y);
QLabel* MakeLabel(QWidget* page, const QString& name, const QString& caption, int x, int y, int w,
                  int h);

}  // namespace jxc

/*
 * Builds the receipt-ledger query page by hand. It has radio buttons for product name, product
 * number and time range, two date pickers with four preset buttons, query and export buttons, a
 * total label and an eight-column result list. All widgets go into controls_, and every handler
 * passes that struct to the shared free functions SelectLedgerCriterion, ApplyLedgerPreset,
 * RunLedgerQuery and ExportResultList, so the page holds no query logic of its own. The
 * connections are made only after controls_ is filled, so no handler can see it half set.
 */
#include "ui/queries/in_ledger_page.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/common/result_list.h"
#include "ui/queries/list_export.h"

namespace jxc {

InLedgerPage::InLedgerPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("入库查询"));
  // The fixed design size; the geometry of every control below is absolute within it.
  resize(913, 587);

  // No button group is set; as children of the same page, Qt's auto-exclusive radio buttons still
  // exclude each other.
  auto* byName = MakeRadio(this, QStringLiteral("单选框_产品名称查询1"), QStringLiteral("按产品名称查询:"), 8, 46, 110, 19);
  auto* nameEdit = MakeCriterionEdit(this, QStringLiteral("编辑框_产品名称2"), 30, 75);
  auto* byNumber = MakeRadio(this, QStringLiteral("单选框_产品编号查询1"), QStringLiteral("按产品编号查询:"), 8, 120, 110, 19);
  auto* numberEdit = MakeCriterionEdit(this, QStringLiteral("编辑框_产品编号2"), 30, 153);
  auto* byTime = MakeRadio(this, QStringLiteral("单选框_时间范围查询1"), QStringLiteral("按时间范围查询:"), 8, 200, 110, 19);

  // The pickers start disabled, showing today; only the time radio button or a preset enables
  // them.
  auto* start = MakeDatePicker(this, QStringLiteral("日期框_起始日期"), 18, 234);
  auto* end = MakeDatePicker(this, QStringLiteral("日期框_结束日期"), 18, 282);
  MakeLabel(this, QStringLiteral("透明标签15"), QStringLiteral("‖"), 80, 259, 9, 16);
  auto* today = MakeButton(this, QStringLiteral("按钮_今日1"), QStringLiteral("今 日"), 11, 316, 38, 25);
  auto* yesterday = MakeButton(this, QStringLiteral("按钮_昨日1"), QStringLiteral("昨 日"), 51, 316, 38, 25);
  auto* thisMonth = MakeButton(this, QStringLiteral("按钮_本月1"), QStringLiteral("本 月"), 91, 316, 38, 25);
  auto* lastMonth = MakeButton(this, QStringLiteral("按钮_上月1"), QStringLiteral("上 月"), 132, 316, 38, 25);

  auto* query = MakeButton(this, QStringLiteral("按钮_查询1"), QStringLiteral("查询"), 25, 378, 129, 45);
  auto* exportButton = MakeButton(this, QStringLiteral("按钮_导出1"), QStringLiteral("导出"), 25, 447, 129, 45);
  // Export stays disabled until a query has filled the list.
  exportButton->setEnabled(false);
  MakeLabel(this, QStringLiteral("透明标签18"), QStringLiteral("总入库合计:"), 16, 522, 64, 24);
  auto* total = MakeLabel(this, QStringLiteral("透明标签_入库合计"), QString(), 93, 522, 57, 24);

  auto* list = new ResultList(this);
  list->setObjectName(QStringLiteral("超级列表框5"));
  list->setGeometry(172, 21, 737, 563);
  list->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  list->AddColumn(QStringLiteral("商品编号"), 70, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("商品名称"), 130, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("品牌"), 100, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("型号"), 130, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("单位"), 55, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("入库时间"), 140, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("入库数量"), 60, Qt::AlignCenter);
  // Column 0 holds the row number; RunLedgerQuery writes those numbers itself.
  list->SetSerialColumn(0);

  // Each text criterion pairs its radio button and edit box with the statement's opening up to the
  // wildcard. RunLedgerQuery appends the quoted text, "%'" and the storeroom condition, so the
  // name abc yields "... where name like '%abc%' and place = '...'".
  controls_.textCriteria = {
      {byName, nameEdit, QStringLiteral("select * from ru_ku where name like '%")},
      {byNumber, numberEdit, QStringLiteral("select * from ru_ku where num like '%")},
  };
  controls_.timeRadio = byTime;
  controls_.start = start;
  controls_.end = end;
  // The time statement stops at the opening quote; RunLedgerQuery appends both quoted bounds and
  // the storeroom.
  controls_.timeFirstPiece = QStringLiteral("select * from ru_ku where time>= '");
  controls_.list = list;
  controls_.total = total;
  controls_.exportButton = exportButton;
  // Unit holds the model (型号), specs the unit of measure (单位).
  controls_.fields = {QStringLiteral("num"),  QStringLiteral("name"),  QStringLiteral("brand"),
                      QStringLiteral("unit"), QStringLiteral("specs"), QStringLiteral("time"),
                      QStringLiteral("quantity")};
  // This counts list columns with the serial number at 0. The fields fill columns 1 to 7, so
  // column 7 receives "quantity" (入库数量): row = [n, num, name, brand, unit, specs, time, quantity].
  controls_.quantityColumn = 7;

  // Each lambda captures its own radio button so SelectLedgerCriterion can tell which criterion
  // was chosen.
  for (QRadioButton* radio : {byName, byNumber, byTime})
    connect(radio, &QRadioButton::clicked, this, [this, radio] { SelectLedgerCriterion(controls_, radio); });
  // Besides filling the pickers, every preset also checks the time radio button and empties and
  // locks the text criteria.
  connect(today, &QPushButton::clicked, this, [this] { ApplyLedgerPreset(controls_, DatePreset::Today); });
  connect(yesterday, &QPushButton::clicked, this, [this] { ApplyLedgerPreset(controls_, DatePreset::Yesterday); });
  connect(thisMonth, &QPushButton::clicked, this, [this] { ApplyLedgerPreset(controls_, DatePreset::ThisMonth); });
  connect(lastMonth, &QPushButton::clicked, this, [this] { ApplyLedgerPreset(controls_, DatePreset::LastMonth); });
  connect(query, &QPushButton::clicked, this, [this] {
    // Cleared before the run, so any early return (no criterion, empty text, bad dates, no rows,
    // statement error) leaves the total blank.
    controls_.total->clear();
    RunInLedgerQuery();
  });
  // Export writes whatever the list holds at the moment of the click.
  connect(exportButton, &QPushButton::clicked, this,
          [this] { ExportResultList(ctx_.window, *controls_.list); });
}

void InLedgerPage::RunInLedgerQuery() { RunLedgerQuery(ctx_, controls_); }

}  // namespace jxc

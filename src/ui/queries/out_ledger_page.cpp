/*
 * Builds the issue-ledger query page. It places radios with edit boxes for name, number and
 * project, two date pickers with four presets, query and export buttons, a total label and a
 * nine-column result list. All of these go into controls_, and every click is routed to
 * SelectLedgerCriterion, ApplyLedgerPreset, RunLedgerQuery or ExportResultList, which read that
 * same record. The record is complete before the connections are made, so no handler sees it half
 * filled.
 */
#include "ui/queries/out_ledger_page.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/common/result_list.h"
#include "ui/queries/list_export.h"

namespace jxc {

OutLedgerPage::OutLedgerPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("出库查询"));
  resize(913, 587);

  auto* byName = MakeRadio(this, QStringLiteral("单选框_产品名称查询"), QStringLiteral("按产品名称查询:"), 8, 46, 112, 16);
  auto* nameEdit = MakeCriterionEdit(this, QStringLiteral("编辑框_产品名称查询"), 30, 67);
  auto* byNumber = MakeRadio(this, QStringLiteral("单选框_产品编号查询"), QStringLiteral("按产品编号查询:"), 8, 101, 112, 16);
  auto* numberEdit = MakeCriterionEdit(this, QStringLiteral("编辑框_产品编号查询"), 30, 119);
  auto* byProject = MakeRadio(this, QStringLiteral("单选框_项目名称查询"), QStringLiteral("按项目查询:"), 8, 154, 112, 16);
  auto* projectEdit = MakeCriterionEdit(this, QStringLiteral("编辑框_项目名称查询"), 30, 175);
  auto* byTime = MakeRadio(this, QStringLiteral("单选框_时间范围查询"), QStringLiteral("按时间范围查询:"), 8, 214, 112, 16);

  auto* start = MakeDatePicker(this, QStringLiteral("日期框_起始日期1"), 18, 239);
  auto* end = MakeDatePicker(this, QStringLiteral("日期框_结束日期1"), 18, 287);
  MakeLabel(this, QStringLiteral("透明标签3"), QStringLiteral("‖"), 78, 266, 9, 16);
  auto* today = MakeButton(this, QStringLiteral("按钮_今日"), QStringLiteral("今 日"), 7, 324, 38, 25);
  auto* yesterday = MakeButton(this, QStringLiteral("按钮_昨日"), QStringLiteral("昨 日"), 47, 324, 38, 25);
  auto* thisMonth = MakeButton(this, QStringLiteral("按钮_本月"), QStringLiteral("本 月"), 87, 324, 38, 25);
  auto* lastMonth = MakeButton(this, QStringLiteral("按钮_上月"), QStringLiteral("上 月"), 128, 324, 38, 25);

  auto* query = MakeButton(this, QStringLiteral("按钮_查询"), QStringLiteral("查询"), 24, 373, 129, 45);
  auto* exportButton = MakeButton(this, QStringLiteral("按钮_导出"), QStringLiteral("导出"), 24, 440, 129, 45);
  // Export starts disabled; nothing in this constructor enables it, so that is left to whatever
  // receives controls_.exportButton.
  exportButton->setEnabled(false);
  MakeLabel(this, QStringLiteral("透明标签19"), QStringLiteral("总出库合计:"), 16, 522, 64, 24);
  auto* total = MakeLabel(this, QStringLiteral("透明标签_出库合计"), QString(), 93, 522, 57, 24);

  auto* list = new ResultList(this);
  list->setObjectName(QStringLiteral("超级列表框3"));
  list->setGeometry(172, 21, 737, 563);
  list->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  list->AddColumn(QStringLiteral("商品编号"), 65, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("商品名称"), 115, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("品牌"), 80, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("型号"), 95, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("单位"), 45, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("出库时间"), 140, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("出库数量"), 60, Qt::AlignCenter);
  list->AddColumn(QStringLiteral("项目名称"), 80, Qt::AlignCenter);
  // Column 0 (序号) is the serial column, and the eight data columns 1 to 8 follow the eight entries
  // of controls_.fields in order.
  list->SetSerialColumn(0);

  // Each entry joins a radio, its edit box and the start of a statement on chu_ku. The columns
  // name, num and log match the three criteria in that order, and each piece ends inside an open
  // LIKE pattern that still needs the typed text.
  controls_.textCriteria = {
      {byName, nameEdit, QStringLiteral("select * from chu_ku where name like '%")},
      {byNumber, numberEdit, QStringLiteral("select * from chu_ku where num like '%")},
      {byProject, projectEdit, QStringLiteral("select * from chu_ku where log like '%")},
  };
  controls_.timeRadio = byTime;
  controls_.start = start;
  controls_.end = end;
  // The date range has the same shape: the piece ends at an opened quote after time>=, so the
  // start date must follow.
  controls_.timeFirstPiece = QStringLiteral("select * from chu_ku where time>= '");
  controls_.list = list;
  controls_.total = total;
  controls_.exportButton = exportButton;
  // Unit holds the model (型号), specs the unit of measure (单位), log the project.
  controls_.fields = {QStringLiteral("num"),  QStringLiteral("name"),     QStringLiteral("brand"),
                      QStringLiteral("unit"), QStringLiteral("specs"),    QStringLiteral("time"),
                      QStringLiteral("quantity"), QStringLiteral("log")};
  // List column 7 is 出库数量. 序号 at 0 shifts every field one column right, so fields index 6
  // (quantity) lands in column 7.
  controls_.quantityColumn = 7;

  // One handler serves all four radios, the time radio included, and it receives the clicked radio
  // to decide what to enable.
  for (QRadioButton* radio : {byName, byNumber, byProject, byTime})
    connect(radio, &QRadioButton::clicked, this, [this, radio] { SelectLedgerCriterion(controls_, radio); });
  connect(today, &QPushButton::clicked, this, [this] { ApplyLedgerPreset(controls_, DatePreset::Today); });
  connect(yesterday, &QPushButton::clicked, this, [this] { ApplyLedgerPreset(controls_, DatePreset::Yesterday); });
  connect(thisMonth, &QPushButton::clicked, this, [this] { ApplyLedgerPreset(controls_, DatePreset::ThisMonth); });
  connect(lastMonth, &QPushButton::clicked, this, [this] { ApplyLedgerPreset(controls_, DatePreset::LastMonth); });
  connect(query, &QPushButton::clicked, this, [this] {
    // Emptied first, so an earlier total does not stay beside a new list unless the new query
    // writes one.
    controls_.total->clear();
    RunOutLedgerQuery();
  });
  connect(exportButton, &QPushButton::clicked, this,
          [this] { ExportResultList(ctx_.window, *controls_.list); });
}

// The shared RunLedgerQuery does all the work, on this page's controls_.
void OutLedgerPage::RunOutLedgerQuery() { RunLedgerQuery(ctx_, controls_); }

}  // namespace jxc

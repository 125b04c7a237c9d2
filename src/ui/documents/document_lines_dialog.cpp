/*
 * Builds a read-only dialog for one stored document: a selectable heading joined from the header's
 * fields, a ResultList with one row per document line, a reason label only when the header has a
 * reason, and a close button that accepts. The constructor does all the work; Lines and Heading
 * give callers the list and the heading text as shown.
 */
#include "ui/documents/document_lines_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/result_list.h"
#include "ui/common/window_geometry.h"

namespace jxc {

DocumentLinesDialog::DocumentLinesDialog(const Document& document, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("单据明细"));
  setWindowTitle(QStringLiteral("单据明细"));
  const DocumentHeader& h = document.header;
  // Project, original number and reversing number join the heading only when non-empty, so a
  // document without them shows no empty caption; the parts are separated by four spaces.
  QStringList heading{QStringLiteral("单号: ") + h.number, QStringLiteral("类型: ") + DocumentKindName(h.kind),
                      QStringLiteral("日期: ") + h.time, QStringLiteral("库房: ") + h.place};
  if (!h.project.isEmpty()) heading << QStringLiteral("项目: ") + h.project;
  heading << QStringLiteral("操作员: ") + h.account;
  if (!h.refNo.isEmpty()) heading << QStringLiteral("原单号: ") + h.refNo;
  if (!h.reversedBy.isEmpty()) heading << QStringLiteral("冲销单号: ") + h.reversedBy;
  heading_ = new QLabel(heading.join(QStringLiteral("    ")), this);
  heading_->setObjectName(QStringLiteral("标签_单据抬头"));
  heading_->setWordWrap(true);
  heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  lines_ = new ResultList(this);
  lines_->setObjectName(QStringLiteral("超级列表框_单据明细"));
  lines_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  const std::pair<const char*, int> columns[] = {{"商品编号", 80}, {"商品名称", 130}, {"品牌", 80},  {"型号", 95},
                                                 {"单位", 45},     {"数量", 60},      {"项目", 110}, {"已退数量", 65}};
  for (const auto& [title, width] : columns) lines_->AddColumn(QString::fromUtf8(title), width, Qt::AlignCenter);
  QList<QStringList> rows;
  int serial = 0;
  // Serials start at 1 in document order, and each row keeps nine cells to match the nine columns;
  // the returned quantity is filled only for issue documents and left empty for every other kind.
  for (const DocumentLine& l : document.lines)
    rows << QStringList{QString::number(++serial),
                        l.num,
                        l.name,
                        l.brand,
                        l.model,
                        l.unitOfMeasure,
                        QString::number(l.quantity),
                        l.project,
                        h.kind == doc::kIssue ? QString::number(l.returned) : QString()};
  lines_->AppendRows(rows);

  QLabel* reason = nullptr;
  if (!h.reason.isEmpty()) {
    reason = new QLabel(QStringLiteral("原因: ") + h.reason, this);
    reason->setObjectName(QStringLiteral("标签_冲销原因"));
    reason->setWordWrap(true);
  }
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("按钮_关闭"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  if (reason) layout->addWidget(reason);
  layout->addWidget(lines_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(760, 400);
  // Resizing first means the first centring uses the 760 by 400 size; CenterOver centres again
  // once the dialog is shown and its frame is known.
  CenterOver(this, parent);
}

QString DocumentLinesDialog::Heading() const { return heading_->text(); }

}  // namespace jxc

/*
 * Builds the printed return sheet from a booked return document. The header fields become the
 * sheet heading, and each line becomes a seven-column row with its quantity made positive. The
 * rows pass through an in-memory table source into the return-sheet request and then the print
 * engine.
 */
#include "ui/documents/return_print.h"

#include "ledger/documents/documents.h"
#include "print/print_table.h"
#include "print/return_sheet.h"
#include "print/table_source.h"

namespace jxc {

bool PrintReturnSheet(const Document& returned, const QString& reprintTime) {
  const DocumentHeader& h = returned.header;
  // The last field starts at 0; the loop below adds each line's pieces to heading.total.
  ReturnSheetHeading heading{h.number, DocumentTimeText(h), h.refNo, h.place, h.project, h.account, h.reason, 0};
  QList<QStringList> rows;
  for (const DocumentLine& l : returned.lines) {
    // The return's lines hold what came back as red ink; the sheet counts pieces.
    const qint64 pieces = -l.quantity;
    heading.total += pieces;
    rows << QStringList{QString::number(l.lineNo), l.num, l.name, l.brand, l.model, l.unitOfMeasure,
                        QString::number(pieces)};
  }
  const MemoryTableSource source(
      {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("品牌"),
       QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("退库数量")},
      rows);
  PrintRequest request = ReturnSheetRequest(source, heading);
  // The reprint prefix is added only when a time is given and the request has a page header. It is
  // put in front of the existing header text.
  if (!reprintTime.isEmpty() && request.pageHeader)
    request.pageHeader = QStringLiteral("补打 ") + reprintTime + *request.pageHeader;
  return PrintTable(request);
}

}  // namespace jxc

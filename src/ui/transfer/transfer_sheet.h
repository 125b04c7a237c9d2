#pragma once
// The transfer sheet ("调拨单") printed after every transfer, and again from
// its stored document: number, time, both storerooms, the lines and the
// signatures of who sends, who receives and who handled it. It travels with
// the goods: the receiver writes what arrived in the blank 实收数量 column
// and signs with the date (签收人, 签收日期).
#include <QList>
#include <QString>
#include <QStringList>

#include "print/print_request.h"
#include "print/table_source.h"

namespace jxc {

struct Document;

// The sheet's lines from rows of 序号, 商品编号, 商品名称, 品牌, 型号, 单位, 数量,
// with the blank 实收数量 after them.
MemoryTableSource TransferSheetSource(QList<QStringList> rows);

// The print request of the sheet; `lines` lists 序号, 商品编号, 商品名称, 品牌,
// 型号, 单位, 数量, 实收数量 (columns 0 to 7, as TransferSheetSource makes them). `timeText` is the booking time in the
// date-time text form (2024年3月5日14时7分9秒).
// The number is printed as Code 128 too (top right of every page); a reprint
// is marked "补打" with `reprintTime`.
PrintRequest TransferSheetRequest(const TableSource& lines, const QString& timeText, const QString& documentNumber,
                                  const QString& source, const QString& target, const QString& reprintTime = QString());

// Prints the sheet of a stored transfer again. False when the engine refused it.
bool ReprintTransferSheet(const Document& document, const QString& reprintTime);

}  // namespace jxc

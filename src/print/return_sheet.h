#pragma once
// The return sheet ("退库单") printed after a return is booked: what came
// back to the storeroom from which stock-out, why, and how much in all, with
// the signatures of who brought it and who took it in.
#include <QString>
#include <QtGlobal>

#include "print/print_request.h"

namespace jxc {

class TableSource;

struct ReturnSheetHeading {
  QString number;    // the return's own number (TK…)
  QString timeText;  // the booking time, 2024年3月5日14时7分9秒
  QString source;    // the stock-out the goods came back from (CK…)
  QString place, project, account;
  QString reason;  // "" when none was given
  qint64 total = 0;
};

// The print request of the sheet; `lines` lists 序号, 商品编号, 商品名称, 品牌,
// 型号, 单位, 退库数量 (columns 0 to 6).
PrintRequest ReturnSheetRequest(const TableSource& lines, const ReturnSheetHeading& heading);

}  // namespace jxc

#pragma once
// The issue sheet ("库房出库明细") printed after every stock-out.
#include <QString>

#include "print/print_request.h"

namespace jxc {

class TableSource;

// The print request of the sheet for the out-list `outList`; `timeText` is the
// booking time in the date-time text form (2024年3月5日14时7分9秒).
PrintRequest IssueSheetRequest(const TableSource& outList, const QString& timeText);

}  // namespace jxc

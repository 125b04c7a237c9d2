#pragma once
// The issue sheet ("库房出库明细") printed after every stock-out, and again
// from its stored document.
#include <QString>

#include "print/print_request.h"

namespace jxc {

class TableSource;
struct Document;

// The print request of the sheet for the out-list `outList`; `timeText` is the
// booking time in the date-time text form (2024年3月5日14时7分9秒). The
// document number, when the booking has one, follows the time in the sheet's
// heading line ("单号: CK20240305-0007").
PrintRequest IssueSheetRequest(const TableSource& outList, const QString& timeText,
                               const QString& documentNumber = QString());

// Prints the sheet of a stored stock-out again: its lines, its booking time
// and its number. False when the engine refused it (it told the operator).
bool ReprintIssueSheet(const Document& document);

}  // namespace jxc

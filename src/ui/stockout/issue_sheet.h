#pragma once
// The issue sheet ("库房出库明细") printed after every stock-out, and again
// from its stored document.
#include <QString>
#include <QStringList>
#include <optional>

#include "print/print_request.h"

namespace jxc {

class TableSource;
class Workspace;
struct Document;

// The papers the sheet is printed on. The specified form is A4 with 8 lines a
// page (7 rows and the signature); the same 8-line form fits the 241 × 140 mm
// continuous paper of the dot-matrix three-part forms; plain A4 takes as many
// rows as the page holds.
enum class IssuePaper { Form8Lines, A4, Continuous241x140 };

// The names the preview offers, in IssuePaper order, and the keys this PC's
// setting keeps (nullopt for an unknown key: the specified form).
QStringList IssuePaperNames();
QString IssuePaperKey(IssuePaper paper);
std::optional<IssuePaper> IssuePaperFromKey(const QString& key);

// Rows of the out-list one page of the paper holds below the sheet's head.
int IssueSheetLinesPerPage(IssuePaper paper);

// What the sheet says besides the lines: the storeroom and operator of the
// booking (with them, the sum of the quantities), and for a reprint the time
// it was printed again.
struct IssueSheetInfo {
  QString place, operatorName;
  QString reprintTime;  // non-empty: the sheet is marked "补打"
  IssuePaper paper = IssuePaper::Form8Lines;
};

// The print request of the sheet for the out-list `outList`; `timeText` is the
// booking time in the date-time text form (2024年3月5日14时7分9秒). The
// document number, when the booking has one, follows the time in the sheet's
// heading line ("单号: CK20240305-0007"). When `info` names them, the
// storeroom, the operator and 合计数量 open the footer, and a reprint's mark
// ("补打" and its time) the heading.
PrintRequest IssueSheetRequest(const TableSource& outList, const QString& timeText,
                               const QString& documentNumber = QString(), const IssueSheetInfo& info = {});

// Prints the sheet on the paper chosen on this PC; the preview's box "纸张"
// changes that choice. The rows are copied first: the caller may clear its
// list once this returns. False when the engine refused it.
bool PrintIssueSheet(Workspace& workspace, const TableSource& outList, const QString& timeText,
                     const QString& documentNumber, IssueSheetInfo info);

// Prints the sheet of a stored stock-out again: its lines, its booking time,
// its number, storeroom and operator, marked "补打" with `reprintTime`.
bool ReprintIssueSheet(Workspace& workspace, const Document& document, const QString& reprintTime);

}  // namespace jxc

#pragma once
// "重打": a stored document's sheet printed again as it was booked (its
// lines, time, number, storerooms and operator), marked "补打" with the time
// of the reprint, so that the copy is never taken for the original.
#include <QString>

namespace jxc {

class Workspace;
struct Document;

// The mark's time text (2026年3月5日14时7分9秒) of `workspace`'s Beijing time.
QString ReprintTimeText(const Workspace& workspace);

// Prints the sheet of the document's kind; false when it has none or the
// engine refused it.
bool ReprintDocument(Workspace& workspace, const Document& document);

}  // namespace jxc

#pragma once
// PrintTable: the entry point of the table print engine.
#include "print/print_request.h"

namespace jxc {

// Checks the request, fills the table on a hidden PrintWindow and opens the
// modeless print preview "打印预览"; returns as soon as the preview is open.
// A refused request shows its message box through dialogs() and returns
// false; a source without rows returns false without a message. The
// PrintWindow deletes itself when the preview closes.
bool PrintTable(const PrintRequest& request);
// The same with the papers the preview offers; `choice.choose` fills the
// table for another one.
struct PaperChoice;
bool PrintTable(const PrintRequest& request, PaperChoice choice);

}  // namespace jxc

/*
 * Picks the printer by the sheet of the document's kind and hands it the reprint time text of the
 * workspace's Beijing time; an unknown kind, or one with no sheet, gives false without printing.
 */
#include "ui/documents/reprint.h"

#include "core/text_rules.h"
#include "ledger/documents/document_kinds.h"
#include "ledger/documents/documents.h"
#include "ledger/workspace.h"
#include "ui/documents/return_print.h"
#include "ui/stockout/issue_sheet.h"
#include "ui/transfer/transfer_sheet.h"

namespace jxc {

QString ReprintTimeText(const Workspace& workspace) { return DateTimeText(workspace.BeijingNow()); }

bool ReprintDocument(Workspace& workspace, const Document& document) {
  const DocumentKind* kind = FindDocumentKind(document.header.kind);
  if (!kind) return false;
  // Only the issue sheet takes the workspace as well as the document.
  if (kind->sheet == DocumentSheet::Issue) return ReprintIssueSheet(workspace, document, ReprintTimeText(workspace));
  if (kind->sheet == DocumentSheet::Transfer) return ReprintTransferSheet(document, ReprintTimeText(workspace));
  if (kind->sheet == DocumentSheet::Return) return PrintReturnSheet(document, ReprintTimeText(workspace));
  return false;
}

}  // namespace jxc

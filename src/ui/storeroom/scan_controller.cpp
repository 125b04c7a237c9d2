/*
 * Carries out the scan flow that every scanning page shares. CodeScanned asks the page where to
 * look and looks the code up through the workspace. A known product goes to the page's KnownCode;
 * an unknown code is remembered with its storeroom so that RecheckUnknownCode can clear the
 * refusal later. The status line is rich text, and its "查看" links carry a "document:" prefix that
 * OnDocumentLink strips. lastScanned_ ties "*n" to a line, and pages keep it in step through
 * Scanned and ScannedLineRemoved.
 */
#include "ui/storeroom/scan_controller.h"

#include <QLabel>
#include <QLineEdit>

#include "ledger/documents/document_kinds.h"
#include "ledger/workspace.h"
#include "ui/common/elastic_layout.h"

namespace jxc {

// Only the name and the count go in: for example 交换机 with 3 gives "交换机 × 3".
ScanReply PiecesReply(const QString& name, qint64 quantity) {
  return ScanReply::Done(QStringLiteral("%1 × %2").arg(name, QString::number(quantity)));
}

namespace {
const QString kDocumentLink = QStringLiteral("document:");
}  // namespace

// Without a number, the kind's filter caption is used if the kind is known, else the raw code.
// With a number, every part is HTML-escaped because the status line renders rich text.
QString BookedStatusText(const QString& kindCode, const QString& number) {
  if (number.isEmpty()) {
    const DocumentKind* kind = FindDocumentKind(kindCode);
    return (kind ? kind->filterCaption : kindCode) + QStringLiteral("已记账");
  }
  return QStringLiteral("%1 %2 已记账 <a href=\"%3\">查看</a>")
      .arg(DocumentKindName(kindCode).toHtmlEscaped(), number.toHtmlEscaped(),
           (kDocumentLink + number).toHtmlEscaped());
}

// "document:" followed by a number gives back that number; any other link gives "", which
// OnDocumentLink ignores.
QString LinkedDocument(const QString& link) {
  return link.startsWith(kDocumentLink) ? link.mid(kDocumentLink.size()) : QString();
}

void ScanController::MakeScanField(QWidget* page, const QRect& caption, const QRect& field, const QRect& status,
                                   bool enabled) {
  scan_ = new ScanField(page, *this, caption, field, status);
  if (!enabled) scan_->Field()->setEnabled(false);
  // The "查看" link of a booked document; the label takes no focus for it.
  scan_->StatusLine()->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // A clicked link then only emits linkActivated, which OnDocumentLink turns into a document
  // number, instead of being opened by the label.
  scan_->StatusLine()->setOpenExternalLinks(false);
}

void ScanController::ShowBooked(const QString& kindCode, const QString& number) {
  unknownCode_.clear();
  scan_->Show(ScanReply::Done(BookedStatusText(kindCode, number)));
}

void ScanController::OnDocumentLink(std::function<void(const QString&)> open) {
  QObject::connect(scan_->StatusLine(), &QLabel::linkActivated, scan_, [open = std::move(open)](const QString& link) {
    if (const QString number = LinkedDocument(link); !number.isEmpty()) open(number);
  });
}

void ScanController::ClearScanStatus() {
  unknownCode_.clear();
  scan_->Show(ScanReply::Done());
}

void ScanController::RecheckUnknownCode() {
  if (unknownCode_.isEmpty()) return;
  if (scan_->StatusLine()->text() != UnknownCodeText(unknownCode_)) {
    unknownCode_.clear();  // the status line tells something else by now
    return;
  }
  // Looked up again in the storeroom of the refused scan; a failed or still unknown look-up leaves
  // both the refusal and the remembered code.
  const ScannedProduct found = workspace_.LookUpCode(unknownCode_, unknownPlace_);
  if (found.kind == ScannedProduct::Kind::Unknown || found.kind == ScannedProduct::Kind::Failed) return;
  ClearScanStatus();
}

void ScanController::FollowBottomEdge(ElasticLayout& fit) const {
  fit.Add(scan_->Caption(), kToBottomLeft);
  fit.Add(scan_->Field(), kToBottomLeft);
  fit.Add(scan_->StatusLine(), kToBottomGrowRight);
}

bool ScanController::TakeScanFocus() const {
  if (!scan_->Field()->isEnabled()) return false;
  scan_->TakeFocus();
  return true;
}

void ScanController::ScannedLineRemoved(int line) {
  if (line == lastScanned_) lastScanned_ = -1;
  if (line < lastScanned_) --lastScanned_;
}

ScanReply ScanController::CodeScanned(const QString& code) {
  // Any earlier unknown code is forgotten first, so only the latest refusal is ever rechecked.
  unknownCode_.clear();
  const ScanPlace where = WhereToScan();
  if (!where.refusal.isEmpty()) return ScanReply::Refused(where.refusal);
  const ScannedProduct found = workspace_.LookUpCode(code, where.storeroom);
  if (found.kind == ScannedProduct::Kind::Failed)
    return ScanReply::Refused(QStringLiteral("查询条码时出错: ") + found.error);
  if (found.kind == ScannedProduct::Kind::Unknown) {
    unknownCode_ = code;
    unknownPlace_ = where.storeroom;
    return UnknownCode(code, where.storeroom);
  }
  return KnownCode(code, found, where.storeroom);
}

ScanReply ScanController::UnknownCode(const QString& code, const QString&) {
  return ScanReply::Refused(UnknownCodeText(code));
}

ScanReply ScanController::QuantityTyped(const QString& typed) {
  if (lastScanned_ < 0 || lastScanned_ >= ScanLineCount())
    return ScanReply::Refused(QStringLiteral("请先扫描产品,再输入 *数量."));
  return TypedForLine(lastScanned_, typed);
}

}  // namespace jxc

#include "ui/storeroom/scan_controller.h"

#include <QLabel>
#include <QLineEdit>

#include "ledger/workspace.h"
#include "ui/common/elastic_layout.h"

namespace jxc {

ScanReply PiecesReply(const QString& name, qint64 quantity) {
  return ScanReply::Done(QStringLiteral("%1 × %2").arg(name, QString::number(quantity)));
}

void ScanController::MakeScanField(QWidget* page, const QRect& caption, const QRect& field, const QRect& status,
                                   bool enabled) {
  scan_ = new ScanField(page, *this, caption, field, status);
  if (!enabled) scan_->Field()->setEnabled(false);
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
  const ScanPlace where = WhereToScan();
  if (!where.refusal.isEmpty()) return ScanReply::Refused(where.refusal);
  const ScannedProduct found = workspace_.LookUpCode(code, where.storeroom);
  if (found.kind == ScannedProduct::Kind::Failed)
    return ScanReply::Refused(QStringLiteral("查询条码时出错: ") + found.error);
  if (found.kind == ScannedProduct::Kind::Unknown) return UnknownCode(code, where.storeroom);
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

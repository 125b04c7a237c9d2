/*
 * Builds a page's scan caption, field and status line, and turns each Enter in the field into one
 * call on the page's ScanTarget. Entered trims and clears the field. It sends text starting with
 * "*" or "＊" to QuantityTyped and anything else to CodeScanned, shows the reply through Show, puts
 * the focus back on the field, then runs the reply's follow-up.
 */
#include "ui/common/scan_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "core/text_rules.h"
#include "ui/common/window_geometry.h"

namespace jxc {

QString QuotedScan(const QString& scanned) {
  if (scanned.size() <= kMaxQuotedScan) return scanned;
  qsizetype keep = kMaxQuotedScan - 1;
  // A 50-character scan keeps its first 39 characters plus "…", 40 in all; if the 39th is a high
  // surrogate, only 38 are kept so a surrogate pair is not split.
  if (scanned.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
  return scanned.left(keep) + QChar(0x2026);
}

QString UnknownCodeText(const QString& code) { return QStringLiteral("未知条码: %1").arg(QuotedScan(code)); }

ScanField::ScanField(QWidget* page, ScanTarget& target, const QRect& caption, const QRect& field, const QRect& status)
    : QObject(page), target_(target) {
  caption_ = Placed(new QLabel(QStringLiteral("扫码:"), page), "标签_扫码", caption);
  caption_->setAttribute(Qt::WA_TranslucentBackground);
  field_ = new QLineEdit(page);
  field_->setObjectName(QStringLiteral("编辑框_扫码"));
  field_->setAccessibleName(QStringLiteral("扫码"));
  field_->setPlaceholderText(QStringLiteral("扫描条码,*数量 改数量"));
  field_->setGeometry(field);
  caption_->setBuddy(field_);
  status_ = new QLabel(page);
  status_->setObjectName(QStringLiteral("标签_扫码状态"));
  status_->setAccessibleName(QStringLiteral("扫码状态"));
  status_->setGeometry(status);
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  status_->setAttribute(Qt::WA_TranslucentBackground);
  connect(field_, &QLineEdit::returnPressed, this, &ScanField::Entered);
}

void ScanField::TakeFocus() { field_->setFocus(Qt::OtherFocusReason); }

void ScanField::Show(const ScanReply& reply) {
  status_->setText(reply.status);
  status_->setToolTip(reply.status);
  status_->setStyleSheet(reply.refused ? QStringLiteral("QLabel { color: #c00000; font-weight: bold; }") : QString());
  if (reply.refused) {
    ++beeps_;
    QApplication::beep();
  }
}

void ScanField::Entered() {
  const QString typed = Trim(field_->text());
  field_->clear();
  // An Enter on an empty or blank field leaves the status line and the focus as they were.
  if (typed.isEmpty()) return;
  ScanReply reply;
  if (typed.startsWith(u'*') || typed.startsWith(QChar(0xFF0A)))  // "*" or the full-width "＊"
    reply = target_.QuantityTyped(Trim(typed.mid(1)));
  else
    reply = target_.CodeScanned(typed);
  Show(reply);
  // The next scan lands here, unless what follows asks for typing elsewhere.
  TakeFocus();
  // The follow-up runs last, so a dialog it opens can take the focus the field has just taken.
  if (reply.then) reply.then();
}

}  // namespace jxc

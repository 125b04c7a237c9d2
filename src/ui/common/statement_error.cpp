/*
 * Shows a failed statement's database error in a message box, after the caller's words for what
 * was being done.
 */
#include "ui/common/statement_error.h"

#include "ui/common/dialogs.h"

namespace jxc {

void ReportStatementError(QWidget* parent, const QString& doing, const QString& databaseError) {
  // A blank error text becomes "未知错误", so the sentence never ends at its colon.
  const QString detail = databaseError.trimmed().isEmpty() ? QStringLiteral("未知错误") : databaseError.trimmed();
  dialogs().Message(parent, doing + QStringLiteral("数据库操作失败：") + detail, kStatementErrorTitle, MsgIcon::Stop,
                    MsgButtons::Ok);
}

}  // namespace jxc

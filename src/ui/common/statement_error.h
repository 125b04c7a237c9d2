#pragma once
// Tells the operator that a statement did not run, naming the database's own
// error, instead of letting the failure look like an empty result.
#include <QString>

class QWidget;

namespace jxc {

inline const QString kStatementErrorTitle = QStringLiteral("数据库错误");

// Message box "数据库操作失败：" + the error text (stop icon, OK).
void ReportStatementError(QWidget* parent, const QString& databaseError);

}  // namespace jxc

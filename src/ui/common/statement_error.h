#pragma once
// Tells the operator that a statement did not run, naming the database's own
// error, instead of letting the failure look like an empty result.
#include <QString>

class QWidget;

namespace jxc {

inline const QString kStatementErrorTitle = QStringLiteral("数据库错误");

// Message box `doing` (what was being done, e.g. "查询库存时") + "数据库操作失败："
// + the error text (stop icon, OK): the driver's text is often English, the
// sentence before it tells the operator what failed in their language.
void ReportStatementError(QWidget* parent, const QString& doing, const QString& databaseError);

}  // namespace jxc

#pragma once
// The return sheet ("退库单", print/return_sheet.h) of a booked return, read
// back from its stored document.
#include <QString>

namespace jxc {

struct Document;

// The rows 序号, 商品编号, 商品名称, 品牌, 型号, 单位, 退库数量 and the
// heading of the return, through the print preview. False when the engine
// refused it (it told the operator). A non-empty `reprintTime` marks a reprint
// "补打" with that time.
bool PrintReturnSheet(const Document& returned, const QString& reprintTime = QString());

}  // namespace jxc

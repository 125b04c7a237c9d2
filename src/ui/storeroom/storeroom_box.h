#pragma once
// The storeroom box of the pages that look at one storeroom or at all of them
// (库存查询, 商品明细账, 统计报表; 库存盘点 without the "all" entry): the
// operator's own storeroom, fixed; the super administrator chooses.
#include <QString>

class QComboBox;
class QWidget;

namespace jxc {

class Workspace;

// The operator's own storeroom, fixed; the super administrator's box starts
// with kAllStoreroomsCaption and gets the storerooms on LoadStorerooms.
void InitStoreroomBox(QComboBox* box, Workspace& workspace);

// Adds every storeroom the box does not list yet, once each, as the store
// picker lists them; read when the page is first shown, not at login. A
// failed read is reported over `window`.
void LoadStorerooms(QComboBox* box, Workspace& workspace, QWidget* window);

// The storeroom chosen: "" for every storeroom.
QString ChosenStoreroom(const QComboBox* box, Workspace& workspace);

}  // namespace jxc

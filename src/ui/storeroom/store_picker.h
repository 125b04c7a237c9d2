#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace jxc {

class Workspace;

// Shows StorePickerWindow modally (through the dialogs seam) and returns the
// entry chosen with "确定" ("" when none was selected); nullopt for any other
// way out. Writes nothing anywhere: the caller takes the answer.
std::optional<QString> PickStoreroom(Workspace& workspace, QWidget* parent);

// The storeroom rule with this picker: Workspace::ChooseStoreroom.
QString ChooseStoreroom(Workspace& workspace, QWidget* parent, bool copyOwnStoreroom = true);

}  // namespace jxc

#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace jxc {

// Shows StorePickerWindow modally (through the dialogs seam) and returns the
// entry chosen with "确定" ("" when none was selected); nullopt for any other
// way out.
std::optional<QString> PickStoreroom(QWidget* parent);

// PickStoreroom for the storeroom rule (ChooseStoreroom): "确定" sets
// session().ChosenPlace to the chosen entry; any other way out leaves it as it was.
void ShowStorePicker(QWidget* parent);

}  // namespace jxc

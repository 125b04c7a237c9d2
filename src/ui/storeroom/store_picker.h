#pragma once
class QWidget;

namespace jxc {

// Shows StorePickerWindow modally (through the dialogs seam). "确定" sets
// session().ChosenPlace to the chosen entry; any other way out leaves it as it was.
void ShowStorePicker(QWidget* parent);

}  // namespace jxc

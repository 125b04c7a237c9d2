#pragma once
// Qt's own texts (standard buttons, file and print dialogs) in Chinese, as
// everything else the operator reads.

namespace jxc {

// Loads Qt's Simplified Chinese translation (qtbase_zh_CN.qm from the Qt
// installation) into the application; false when it is not installed. Needs
// the application object.
bool InstallChineseQtTranslation();

}  // namespace jxc

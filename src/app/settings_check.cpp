/*
 * Checks the settings file with ConfigProblem; on a problem it shows the text in a stop-icon
 * message box and returns false.
 */
#include "app/settings_check.h"

#include "settings/config_check.h"
#include "ui/common/dialogs.h"

namespace jxc {

bool SettingsUsable(const QString& configFile) {
  const std::optional<QString> problem = ConfigProblem(configFile);
  if (!problem) return true;
  dialogs().Message(nullptr, *problem, QStringLiteral("设置文件有误"), MsgIcon::Stop);
  return false;
}

}  // namespace jxc

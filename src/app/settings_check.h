#pragma once
// The first thing the program does with its settings file.
#include <QString>

namespace jxc {

// True when config.ini may be used: it is missing (a first start on the
// embedded demo database) or readable settings. Otherwise the operator is
// told what is wrong with which file and the program must end: falling back
// to the defaults would open a demo database in place of the real one.
bool SettingsUsable(const QString& configFile);

}  // namespace jxc

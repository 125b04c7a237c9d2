#pragma once
// The paper this PC prints the issue sheet on, kept in config.ini ([print]
// issue_paper): each PC has its own printer, so the choice is the PC's, not
// the operator's.
#include <QString>

namespace jxc {

// The stored choice: "" (none made), or one of the names the print layer gives
// its papers. An unreadable file reads as "".
QString ReadIssuePaper(const QString& configFile);
// False when config.ini could not be written.
bool SaveIssuePaper(const QString& configFile, const QString& paper);

}  // namespace jxc

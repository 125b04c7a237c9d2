/*
 * Stores the issue-sheet paper as key issue_paper in section print of the given INI file; a
 * missing value reads as empty.
 */
#include "settings/print_paper.h"

#include "settings/ini_file.h"

namespace jxc {
namespace {
const QString kSection = QStringLiteral("print");
const QString kKey = QStringLiteral("issue_paper");
}  // namespace

QString ReadIssuePaper(const QString& configFile) { return ReadIni(configFile, kSection, kKey); }

bool SaveIssuePaper(const QString& configFile, const QString& paper) {
  return WriteIni(configFile, kSection, kKey, paper);
}

}  // namespace jxc

#include "ui/projects/projects_page.h"

namespace jxc {

ProjectsPage::ProjectsPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("项目设置"));
}

}  // namespace jxc

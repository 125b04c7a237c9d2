#pragma once
#include <QWidget>

#include "ui/common/main_context.h"

namespace jxc {

// Page "项目设置" of MainWindow.
class ProjectsPage : public QWidget {
  Q_OBJECT
 public:
  ProjectsPage(MainContext& context, QWidget* parent = nullptr);

 private:
  MainContext& ctx_;
};

}  // namespace jxc

#pragma once
// What MainWindow hands to its pages: the login's workspace (the domain, with
// its one connection and the operator) and itself, the parent of their
// message boxes.
class QWidget;

namespace jxc {

class Workspace;

struct MainContext {
  Workspace& workspace;
  QWidget* window;  // MainWindow, parent of the message boxes
};

}  // namespace jxc

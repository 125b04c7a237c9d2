#pragma once
// What MainWindow hands to its pages: its one connection and itself, the
// parent of their message boxes. Each page keeps its own record sets.
class QWidget;

namespace jxc {

class DbConnection;

struct MainContext {
  DbConnection& db;
  QWidget* window;  // MainWindow, parent of the message boxes
};

}  // namespace jxc

#pragma once
// What MainWindow hands to its pages: its one connection and record set.
class QWidget;

namespace jxc {

class DbConnection;
class RecordSet;

struct MainContext {
  DbConnection& db;
  RecordSet& rs;
  QWidget* window;  // MainWindow, parent of the message boxes
};

}  // namespace jxc

#include <gtest/gtest.h>
#include <QApplication>

#include "db/sqlite_locks.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As in the client: every SQLite lock of the process held the same way.
  jxc::UseDescriptorOwnedSqliteLocks();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

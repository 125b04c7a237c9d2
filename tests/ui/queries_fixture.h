#pragma once
// A page of MainWindow built on its own: an embedded database in a throw-away
// workspace, the page's connection and record set, scripted dialogs and a
// recorder of every statement sent.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

#include "settings/session.h"
#include "core/date_time.h"
#include "db/db_access.h"
#include "support/scripted_dialogs.h"
#include "support/statement_recorder.h"
#include "support/test_workspace.h"
#include "ui/common/main_context.h"

namespace jxc::test {

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec("INSERT INTO user_tab (id, username, password, address) VALUES "
            "(1, 'admin', 'x', '总库房'), (5, 'bj', 'x', '北京'), (6, 'nb', 'x', '宁波')");
    session().Clear();
    session().OperatorId = 5;
    session().OperatorName = "bj";
    session().OperatorStoreroom = "北京";
    db = std::make_unique<DbConnection>(ws.Config());
    ASSERT_TRUE(db->ConnectDefault());
    rs.AttachConnection(*db);
    ctx = std::make_unique<MainContext>(MainContext{*db, nullptr});
  }
  void TearDown() override {
    InstallClock(nullptr);
    session().Clear();
  }

  // A modal script for StorePickerWindow that confirms the given storeroom.
  static std::function<int(QDialog*)> PickStoreroom(const QString& place) {
    return [place](QDialog* d) {
      auto* places = d->findChild<QComboBox*>();
      EXPECT_NE(places, nullptr);
      if (!places) return int(QDialog::Rejected);
      places->setCurrentIndex(places->findText(place));
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("确定"))) b->click();
      return int(QDialog::Accepted);
    };
  }

  TestWorkspace ws;
  std::unique_ptr<DbConnection> db;
  RecordSet rs;
  std::unique_ptr<MainContext> ctx;
  ScriptedDialogs dialogs;
  StatementRecorder recorder;
};

}  // namespace jxc::test

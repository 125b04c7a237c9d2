#pragma once
// A page of MainWindow built on its own: an embedded database in a throw-away
// folder, the client's workspace on it (an ordinary operator of 北京 signed
// in), scripted dialogs and a recorder of every statement sent.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <memory>

#include "core/date_time.h"
#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/statement_recorder.h"
#include "support/test_workspace.h"
#include "ui/common/main_context.h"

namespace jxc::test {

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(
        "INSERT INTO user_tab (id, username, password, address) VALUES "
        "(1, 'admin', 'x', '总库房'), (5, 'bj', 'x', '北京'), (6, 'nb', 'x', '宁波')");
    workspace = ws.SignIn(5, "北京", "bj");
    ASSERT_TRUE(workspace->IsConnected());
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
  }
  void TearDown() override { InstallClock(nullptr); }

  // The pages of the test, on `ctx` (made again for another operator).
  virtual void MakePages() {}
  // Another operator signs in: a new workspace, and the pages made again on it.
  void LogIn(int id, const QString& storeroom) {
    std::unique_ptr<Workspace> old = std::move(workspace);
    std::unique_ptr<MainContext> oldContext = std::move(ctx);
    workspace = ws.SignIn(id, storeroom);
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    MakePages();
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
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MainContext> ctx;
  ScriptedDialogs dialogs;
  StatementRecorder recorder;
};

}  // namespace jxc::test

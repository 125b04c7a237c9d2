#pragma once
// A stock-out page on its own connection to a small embedded database:
// storeroom 北京 holds P1 螺丝刀 25, P2 扳手 10, P3 电钻 5; 宁波 holds P1 7 and
// P4 3. The operator is an ordinary one of 北京 unless a test says otherwise.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/statement_recorder.h"
#include "support/test_workspace.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/stockout/stock_out_page.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc::test {

inline const QString kFixtureRows = QStringLiteral(
    "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
    "('P1','螺丝刀','世达','X1','把',25,'2024-01-02 08:00:00','北京'),"
    "('P2','扳手','世达','W2','把',10,'2024-01-02 08:00:00','北京'),"
    "('P3','电钻','博世','GSB','台',5,'2024-01-02 08:00:00','北京'),"
    "('P1','螺丝刀','世达','X1','把',7,'2024-01-02 08:00:00','宁波'),"
    "('P4','钳子','得力','Q','把',3,'2024-01-02 08:00:00','宁波')");
inline const QString kFixtureProjects = QStringLiteral(
    "INSERT INTO xiangmu_mc (ming_cheng,di_dian) VALUES "
    "('一号工程','北京'),('二号工程','北京'),('三号工程','宁波')");

// Double-clicks the named project in ProjectPickerWindow ("" : below the items).
inline std::function<int(QDialog*)> PickProject(const QString& project) {
  return [project](QDialog* dialog) {
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("列表框1"));
    if (!list) {
      ADD_FAILURE() << "no 列表框1 in the project picker";
      return int(QDialog::Rejected);
    }
    list->clearSelection();
    if (!project.isEmpty()) {
      const auto items = list->findItems(project, Qt::MatchExactly);
      if (items.isEmpty()) {
        ADD_FAILURE() << "no project " << project.toStdString();
        return int(QDialog::Rejected);
      }
      list->setCurrentItem(items.first());
    }
    const QPointF at(5, 5);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &dbl);
    return dialog->result();
  };
}

// Takes `place` in StorePickerWindow with "确定" (entered into its list when
// the accounts of the fixture do not name it).
inline std::function<int(QDialog*)> ChooseInStorePicker(const QString& place) {
  return [place](QDialog* dialog) {
    auto* places = dialog->findChild<QComboBox*>();
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("按钮1"));
    if (!places || !ok) {
      ADD_FAILURE() << "not the store picker";
      return int(QDialog::Rejected);
    }
    if (places->findText(place) < 0) places->addItem(place);
    places->setCurrentIndex(places->findText(place));
    ok->click();
    return dialog->result();
  };
}

// One client: its own workspace (connection and operator) and page. The
// operator is an ordinary one of 北京 unless told otherwise.
struct StockOutClient {
  explicit StockOutClient(const TestWorkspace& ws, int operatorId = 3,
                          const QString& storeroom = QStringLiteral("北京"))
      : workspace(ws.SignIn(operatorId, storeroom)) {
    connected = workspace->IsConnected();
    page = std::make_unique<StockOutPage>(ctx);
  }
  ~StockOutClient() { page.reset(); }

  // Double-clicks the result row of product `num`, picks `project` and types `typed`.
  void AddLine(ScriptedDialogs& dialogs, const QString& num, const QString& typed,
               const QString& project = QStringLiteral("一号工程")) {
    ResultList* results = page->resultList();
    results->SelectRow(results->FindRow(kResNum, num));
    dialogs.modalScripts.push_back(PickProject(project));
    dialogs.inputAnswers.push_back(typed);
    page->AddOutListRow();
  }
  QList<QStringList> OutRows() const {
    QList<QStringList> rows;
    for (int r = 0; r < page->outList()->RowCount(); ++r) rows << page->outList()->Row(r);
    return rows;
  }

  std::unique_ptr<Workspace> workspace;
  MainContext ctx{*workspace, nullptr};
  std::unique_ptr<StockOutPage> page;
  bool connected = false;
};

class StockOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(kFixtureRows);
    ws.Exec(kFixtureProjects);
    LogIn(3, QStringLiteral("北京"));
    ASSERT_TRUE(client->connected);
  }
  void TearDown() override { client.reset(); }

  // A new client (workspace and page) with this operator signed in.
  void LogIn(int id, const QString& storeroom) {
    client.reset();
    client = std::make_unique<StockOutClient>(ws, id, storeroom);
    page = client->page.get();
  }

  // Searches the whole stock of the operator's storeroom.
  void SearchAll() { page->SearchStockForIssue(); }
  void AddLine(const QString& num, const QString& typed, const QString& project = QStringLiteral("一号工程")) {
    client->AddLine(dialogs, num, typed, project);
  }
  // Everything the booking may touch, for before/after comparisons.
  QStringList Snapshot() {
    QStringList all = ws.Column(
        QStringLiteral("SELECT num||'|'||name||'|'||place||'|'||quantity||'|'||time FROM tab_total ORDER BY rowid"));
    all << ws.Column(
        QStringLiteral("SELECT num||'|'||quantity||'|'||time||'|'||place||'|'||log FROM chu_ku ORDER BY rowid"));
    return all;
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  StatementRecorder recorder;
  std::unique_ptr<StockOutClient> client;
  StockOutPage* page = nullptr;
};

}  // namespace jxc::test

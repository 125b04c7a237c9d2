#pragma once
// A stock-in page on its own, over a fresh embedded database, with scripted
// dialogs and every statement recorded.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/statement_recorder.h"
#include "support/test_workspace.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/stockin/stock_in_page.h"

namespace jxc::test {

class StockInFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    LogIn(7, QStringLiteral("北京"));
    ASSERT_TRUE(workspace->IsConnected()) << workspace->ConnectionError().toStdString();
  }
  void TearDown() override {
    page.reset();
    ctx.reset();
    workspace.reset();
  }

  // A new workspace and page with this operator signed in.
  void LogIn(int id, const QString& storeroom) {
    page.reset();
    ctx.reset();
    workspace = ws.SignIn(id, storeroom, QStringLiteral("bj01"));
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    page = std::make_unique<StockInPage>(*ctx);
  }

  QLineEdit* Field(const char* name) {
    auto* e = page->findChild<QLineEdit*>(QString::fromUtf8(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  void Click(const char* name) {
    auto* b = page->findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
  }
  ResultList* InList() { return page->InList(); }

  // Puts a stock row into the database behind the client's back.
  void SeedStock(const QString& num, const QString& name, const QString& brand, const QString& model,
                 const QString& unit, qint64 quantity, const QString& place) {
    ws.Exec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) "
                           "VALUES ('%1','%2','%3','%4','%5',%6,'2024-01-02 03:04:05','%7')")
                .arg(num, name, brand, model, unit)
                .arg(quantity)
                .arg(place));
  }

  // Scripts the next product picker: select `row` and double-click the list.
  void PickRow(int row) {
    dialogs.modalScripts.push_back([row](QDialog* d) {
      auto* list = d->findChild<ResultList*>(QStringLiteral("超级列表框1"));
      if (!list) return int(QDialog::Rejected);
      list->SelectRow(row);
      Q_EMIT list->RowDoubleClicked(row);
      return d->result();
    });
  }
  // Scripts the next storeroom picker: take `place` with "确定" (entered
  // into its list when no account names it).
  void PickStoreroom(const QString& place) {
    dialogs.modalScripts.push_back([place](QDialog* d) {
      auto* places = d->findChild<QComboBox*>();
      if (!places) return int(QDialog::Rejected);
      if (places->findText(place) < 0) places->addItem(place);
      places->setCurrentIndex(places->findText(place));
      d->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
      return d->result();
    });
  }
  // Scripts the next product picker: press "没有同型号产品,需要新增.".
  void DeclareNewInPicker() {
    dialogs.modalScripts.push_back([](QDialog* d) {
      auto* b = d->findChild<QPushButton*>(QStringLiteral("按钮1"));
      if (b) b->click();
      return d->result();
    });
  }

  void Lookup(const QString& name) {
    Field("编辑框_入库_产品名称")->setText(name);
    Click("按钮_入库_名称查询");
  }

  // Looks a stock product up, takes the first match and adds it with `quantity`.
  void AddStockLine(const QString& name, const QString& quantity, int pickRow = 0) {
    PickRow(pickRow);
    Lookup(name);
    Field("编辑框_入库_入库数量")->setText(quantity);
    Click("按钮_入库_确定");
  }

  // Looks up a name that is not in stock, answers Yes, fills a new product and adds it.
  void AddNewLine(const QString& num, const QString& name, const QString& brand, const QString& model,
                  const QString& unit, const QString& quantity) {
    dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
    Lookup(name);
    Field("编辑框_入库_产品编号")->setText(num);
    Field("编辑框_入库_产品品牌")->setText(brand);
    Field("编辑框_入库_产品型号")->setText(model);
    Field("编辑框_入库_单位")->setText(unit);
    Field("编辑框_入库_入库数量")->setText(quantity);
    Click("按钮_入库_确定");
  }

  // Every row of a table as "a|b|c…" in a stable order, for before/after comparisons.
  QStringList Dump(const QString& table) {
    return ws.Column(QStringLiteral("SELECT num||'|'||name||'|'||brand||'|'||unit||'|'||specs||'|'||"
                                    "IFNULL(quantity,'null')||'|'||IFNULL(time,'')||'|'||place FROM %1 "
                                    "ORDER BY rowid")
                         .arg(table));
  }
  QList<QStringList> InListRows() {
    QList<QStringList> rows;
    for (int r = 0; r < InList()->RowCount(); ++r) rows << InList()->Row(r);
    return rows;
  }
  // Statements that read or write the stock and receipt tables, with their
  // bound values ("text | values").
  QStringList BookingStatements() const {
    QStringList out;
    for (int i = 0; i < recorder.statements.size(); ++i) {
      const QString& s = recorder.statements[i];
      if (s.contains(QStringLiteral("tab_total")) || s.contains(QStringLiteral("ru_ku"))) out << recorder.described[i];
    }
    return out;
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  StatementRecorder recorder;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MainContext> ctx;
  std::unique_ptr<StockInPage> page;
};

}  // namespace jxc::test

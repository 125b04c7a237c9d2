// The stock search of page "产品出库": name suggestions and the search itself.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QStringListModel>

#include "settings/session.h"
#include "db/db_access.h"
#include "ui/common/dialogs.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/storeroom/store_picker.h"
#include "ui/stockout/stock_out_page.h"
#include "ledger/issue_statements.h"

namespace jxc {
namespace {

// Rows appended between two looks at pending window events while a long
// result fills the list: the window stays responsive without paying for an
// event round per row.
constexpr int kFillBatch = 500;

}  // namespace

void StockOutPage::RefreshNameSuggestions() {
  suggestionModel_->setStringList(QStringList());
  const Session& s = session();
  const QString keyword = nameBox_->text();
  RecordSet& rs = ctx_.rs;
  rs.OpenStatement(stockout::SuggestionStatement(
      keyword, s.OperatorId == kSuperAdministratorId, s.OperatorStoreroom));
  if (!keyword.isEmpty()) {
    const int count = rs.RecordCount();
    QStringList names;
    names.reserve(qMax(count, 0));
    for (int n = 1; n <= count; ++n) {
      QString name;
      rs.ReadText(QStringLiteral("name"), name);
      rs.MoveNext();
      names << name;
    }
    if (!names.isEmpty()) {
      suggestionModel_->setStringList(names);
      suggestions_->show();
      suggestions_->raise();
    } else {
      suggestions_->hide();
    }
  } else {
    suggestions_->hide();
  }
  rs.Close();
}

void StockOutPage::TakeSuggestion() {
  const QModelIndexList selected = suggestions_->selectionModel()->selectedIndexes();
  const QString chosen = selected.isEmpty() ? QString() : selected.first().data().toString();
  SetNameText(chosen);  // refills the suggestions for the chosen name …
  suggestions_->hide();  // … which stay out of the way
}

void StockOutPage::SearchStockForIssue() {
  // A click while a long result is still filling the list starts nothing new.
  if (searching_) return;
  searching_ = true;
  const QPointer<StockOutPage> alive(this);

  QCoreApplication::processEvents();
  if (!alive) return;
  suggestions_->hide();
  results_->DeleteAllRows();
  ++resultGeneration_;
  Session& s = session();
  s.ChosenPlace.clear();

  const bool superAdministrator = s.OperatorId == kSuperAdministratorId;
  QString sql;
  if (superAdministrator) {
    dialogs().Message(DialogParent(),
                      QStringLiteral("当前登陆ID为超级管理员,只能进行库存查询"));
    ChooseStoreroom(s, [this] { ShowStorePicker(DialogParent()); }, false);
    if (!alive) return;
    if (s.ChosenPlace.isEmpty()) {
      searching_ = false;
      return;
    }
    sql = stockout::StockSearchStatement(nameBox_->text(), true, s.ChosenPlace);
  } else {
    sql = stockout::StockSearchStatement(nameBox_->text(), false, s.OperatorStoreroom);
  }

  waitBanner_->show();
  waitBanner_->raise();
  waitBanner_->repaint();

  // The record set is shared with the other handlers of the window, so the
  // whole result is taken out of it before any window event may run.
  RecordSet& rs = ctx_.rs;
  // A failed search must not read as "no stock": the operator is told why.
  const bool failed = !rs.OpenStatement(sql);
  const QString failure = failed ? rs.LastError() : QString();
  const QString place = s.ChosenPlace;
  QList<QStringList> rows;
  const int count = rs.RecordCount();
  rows.reserve(qMax(count, 0));
  static const QString fields[] = {QStringLiteral("num"),  QStringLiteral("name"),
                                   QStringLiteral("brand"), QStringLiteral("unit"),
                                   QStringLiteral("specs"), QStringLiteral("quantity")};
  for (int n = 1; n <= count; ++n) {
    QStringList cells;
    cells.reserve(kResPlace + 1);
    cells << QString();  // 序号, written when appended
    for (const QString& field : fields) {
      QString value;
      rs.ReadText(field, value);
      cells << value;
    }
    cells << place;
    rows << std::move(cells);
    rs.MoveNext();
  }
  rs.Close();

  const unsigned generation = resultGeneration_;
  for (qsizetype from = 0; from < rows.size(); from += kFillBatch) {
    QCoreApplication::processEvents();
    // The page went away, or a confirmation emptied the list meanwhile: the
    // rest of this snapshot is stale.
    if (!alive) return;
    if (generation != resultGeneration_) break;
    QList<QStringList> batch = rows.mid(from, kFillBatch);
    const int base = results_->RowCount();
    for (qsizetype i = 0; i < batch.size(); ++i)
      batch[i][kResSerial] = QString::number(base + i + 1);
    results_->AppendRows(std::move(batch));
  }

  waitBanner_->hide();
  searching_ = false;
  if (failed) ReportStatementError(DialogParent(), failure);
  SetNameText(QString());
}

}  // namespace jxc

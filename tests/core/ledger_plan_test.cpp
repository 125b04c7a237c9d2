// The plans the embedded engine picks for the ledger queries once the file
// holds a realistic ledger and its statistics.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include "db/db_access.h"
#include "ledger/ledger_query.h"
#include "support/test_workspace.h"

namespace jxc {
namespace {

using test::TestWorkspace;

// 20 000 lines per ledger over a year in two storerooms, the shape of a real
// deployment, then the statistics the client keeps (ANALYZE at creation,
// PRAGMA optimize when a grown file is closed).
void FillLedgers(TestWorkspace& ws) {
  for (const char* table : {"chu_ku", "ru_ku"}) {
    const QString log = QString::fromLatin1(table) == QLatin1String("chu_ku") ? ", log" : "";
    const QString logValue = log.isEmpty() ? "" : ", '项目' || (n % 40)";
    ws.Exec(QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 from s where n < 20000) "
                           "insert into %1 (num, name, brand, unit, specs, quantity, time, place%2) "
                           "select 'P' || (n % 3000), '产品' || (n % 500), '品牌', 'M-' || n, '个', n % 50, "
                           "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (n * 1577) || ' seconds'), "
                           "case n % 2 when 0 then '北京' else '宁波' end%3 from s")
                .arg(QString::fromLatin1(table), log, logValue));
  }
  ws.Exec(QStringLiteral("analyze"));
}

QString Plan(QSqlDatabase& db, const SqlStatement& statement) {
  QSqlQuery q(db);
  q.prepare(QStringLiteral("explain query plan ") + statement.text);
  for (const QVariant& v : statement.values) q.addBindValue(v);
  if (!q.exec()) return QStringLiteral("failed: ") + q.lastError().text();
  QString detail;
  while (q.next()) detail += q.value(q.record().count() - 1).toString() + QLatin1Char(' ');
  return detail.trimmed();
}

// A date range reads only its days of the storeroom through the (place, time)
// index; a contains filter (LIKE '%…%') cannot use an index on its column, so
// it reads the storeroom's lines through the same index, which keeps the
// other storerooms' lines unread however many there are.
TEST(LedgerPlanTest, EachFilterUsesTheFastPlan) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  FillLedgers(ws);
  QString from, to;
  ASSERT_TRUE(TimeRangeBounds(QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 7), QTime()),
                              &from, &to));
  struct Case {
    LedgerBook book;
    LedgerCriterion criterion;
    const char* plan;
  };
  const Case cases[] = {
      {LedgerBook::Issue, LedgerCriterion::ProductName, "SEARCH chu_ku USING INDEX ix_chu_ku_place_time (place=?)"},
      {LedgerBook::Issue, LedgerCriterion::ProductNumber, "SEARCH chu_ku USING INDEX ix_chu_ku_place_time (place=?)"},
      {LedgerBook::Issue, LedgerCriterion::Project, "SEARCH chu_ku USING INDEX ix_chu_ku_place_time (place=?)"},
      {LedgerBook::Issue, LedgerCriterion::TimeRange,
       "SEARCH chu_ku USING INDEX ix_chu_ku_place_time (place=? AND time>? AND time<?)"},
      {LedgerBook::Receipt, LedgerCriterion::ProductName, "SEARCH ru_ku USING INDEX ix_ru_ku_place_time (place=?)"},
      {LedgerBook::Receipt, LedgerCriterion::ProductNumber, "SEARCH ru_ku USING INDEX ix_ru_ku_place_time (place=?)"},
      {LedgerBook::Receipt, LedgerCriterion::TimeRange,
       "SEARCH ru_ku USING INDEX ix_ru_ku_place_time (place=? AND time>? AND time<?)"},
  };
  const QString name = QStringLiteral("plan-") + QUuid::createUuid().toString();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(ws.SqliteFile());
    ASSERT_TRUE(db.open());
    for (const Case& c : cases) {
      LedgerQuery query;
      query.book = c.book;
      query.criterion = c.criterion;
      query.keyword = QStringLiteral("1");
      query.from = from;
      query.to = to;
      query.place = QStringLiteral("北京");
      const SqlStatement statement = LedgerQueryStatement(query);
      EXPECT_EQ(Plan(db, statement).toStdString(), c.plan) << statement.text.toStdString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

// The rows reach the caller as they are read, in list order (line number,
// then LedgerFields, whatever the table's column order), NULL as "", with the
// total; a statement the engine refuses hands over nothing.
TEST(LedgerPlanTest, StreamedRowsAreTheListedRows) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  ws.Exec(QStringLiteral("insert into chu_ku (num, name, brand, unit, specs, quantity, time, place, log) values "
                         "('P1', '螺丝', 'B', 'M3', '个', 5, '2024-03-01 08:00:00', '北京', '项目一'), "
                         "('P2', '螺母', NULL, 'M4', '个', 'x', '2024-03-02 08:00:00', '北京', NULL), "
                         "('P3', '螺栓', 'B', 'M5', '个', 7, '2024-03-03 08:00:00', '宁波', '项目二')"));
  DbConnection db(ws.Config());
  ASSERT_TRUE(db.ConnectDefault()) << db.LastError().toStdString();
  LedgerQuery query;
  query.keyword = QStringLiteral("螺");
  query.place = QStringLiteral("北京");
  QList<QStringList> rows;
  const auto keep = [&rows](const QString* cells, int count) { rows.append(QStringList(cells, cells + count)); };
  LedgerListing listing = StreamLedger(db, query, keep);
  ASSERT_TRUE(listing.ok) << listing.error.toStdString();
  EXPECT_EQ(listing.rowCount, 2);
  EXPECT_EQ(listing.total, 5);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], (QStringList{"1", "P1", "螺丝", "B", "M3", "个", "2024-03-01 08:00:00", "5", "项目一"}));
  EXPECT_EQ(rows[1], (QStringList{"2", "P2", "螺母", "", "M4", "个", "2024-03-02 08:00:00", "0", ""}));
  EXPECT_TRUE(rows[1][3].isEmpty() && !rows[1][3].isNull());

  rows.clear();
  ws.Exec(QStringLiteral("drop table chu_ku"));
  listing = StreamLedger(db, query, keep);
  EXPECT_FALSE(listing.ok);
  EXPECT_FALSE(listing.error.isEmpty());
  EXPECT_EQ(listing.rowCount, 0);
  EXPECT_TRUE(rows.isEmpty());
}

}  // namespace
}  // namespace jxc

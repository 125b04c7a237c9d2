// The plans the embedded engine picks for the ledger queries once the file
// holds a realistic ledger and its statistics.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include "core/db_engines.h"
#include "db/db_access.h"
#include "ledger/issue/issue_statements.h"
#include "ledger/receipt/receipt_statements.h"
#include "ledger/reports/ledger_query.h"
#include "ledger/reports/stock_overview.h"
#include "support/test_workspace.h"

namespace jxc {
namespace {

using test::EngineTest;
using test::TestWorkspace;

// Plans of the client's searches on a filled database, read with EXPLAIN on
// the client's own connection and with the statements' own values. The
// embedded file is filled outside the client, as another program would, and
// gets its statistics only from the client opening it; the server from
// ANALYZE, as autovacuum keeps them. A storeroom that holds every row must be
// read in one pass over the table, not through the storeroom index with a
// table seek per row; a storeroom among many, and a date range of a week, go
// through the index. A list in (place, name) order is read the same way and
// sorted after: walking the index for its order alone costs a table seek per
// row, on stock rows created in random name order about three times the scan
// and sort (PostgreSQL, whose index walk is the faster one while the table
// sits in its buffers, keeps its own choice, as long as it joins the minimums
// without probing them row by row).
enum class Shape { OneStoreroom, TenStorerooms };

// How a statement must be read.
enum class Read {
  TableScan,     // one pass over the table
  PlaceIndex,    // the storeroom's entries of the (place, …) index, then their rows
  PlaceAndTime,  // the index entries of the storeroom and the date range only
  PlaceEntries,  // the storeroom's entries of the (place, name) index, no table row read
  OnePass,       // one pass over the table or over an index that holds every column read
  ScanAndSort,   // one pass over the table, then a sort
  Joined,        // any way but a nested loop (a probe per row)
  Any,           // the planner's own choice (only cheap plans are possible)
};

struct PlanCase {
  const char* label;
  QString table;
  SqlStatement statement;
  Read onSqlite;
  Read onPostgres;
};

class LedgerPlanTest : public EngineTest {
 protected:
  static constexpr int kLedgerRows = 20000;
  static constexpr int kStockRows = 5000;

  void Fill(Shape shape) {
    const bool one = shape == Shape::OneStoreroom;
    const QString place = one ? QStringLiteral("'北京'") : QStringLiteral("'库房' || (n % 10)");
    const auto rows = [this](int count) {
      return OnPostgres() ? QStringLiteral("generate_series(1, %1) as s(n)").arg(count) : QStringLiteral("s");
    };
    const auto series = [this](int count) {
      return OnPostgres()
                 ? QString()
                 : QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 from s where n < %1) ")
                       .arg(count);
    };
    // Booked in time order, as the ledgers grow, over one year.
    const QString time =
        OnPostgres() ? QStringLiteral(
                           "to_char(timestamp '2024-01-01' + n * interval '1577 seconds', "
                           "'YYYY-MM-DD HH24:MI:SS')")
                     : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (n * 1577) || ' seconds')");
    for (const char* table : {"chu_ku", "ru_ku"}) {
      const bool issue = QLatin1String(table) == QLatin1String("chu_ku");
      Exec(series(kLedgerRows) +
           QStringLiteral("insert into %1 (num, name, brand, unit, specs, quantity, time, place%2) "
                          "select 'P' || (n % 3000), '产品' || (n % 500), '品牌', 'M-' || n, '个', n % 50, %3, %4%5 "
                          "from %6")
               .arg(QLatin1String(table), issue ? QStringLiteral(", log") : QString(), time, place,
                    issue ? QStringLiteral(", '项目' || (n % 40)") : QString(), rows(kLedgerRows)));
    }
    Exec(series(kStockRows) +
         QStringLiteral("insert into tab_total (num, name, brand, unit, specs, quantity, time, place) "
                        "select 'P' || n, '产品' || n, '品牌', 'M-' || n, '个', n % 50, '2024-01-01 08:00:00', %1 "
                        "from %2")
             .arg(place, rows(kStockRows)));
    // A minimum for a third of the stock rows.
    Exec(
        QStringLiteral("insert into min_stock (num, name, place, min_quantity) "
                       "select num, name, place, 10 from tab_total where quantity % 3 = 0"));
    if (OnPostgres()) Exec(QStringLiteral("analyze"));
    Connect();
    storeroom = one ? QStringLiteral("北京") : QStringLiteral("库房3");
  }

  QString Plan(const SqlStatement& statement) {
    const QString explain = OnPostgres() ? QStringLiteral("explain ") : QStringLiteral("explain query plan ");
    if (!rs.OpenStatement({explain + statement.text, statement.values}))
      return QStringLiteral("failed: ") + rs.LastError();
    const QString column = OnPostgres() ? QStringLiteral("QUERY PLAN") : QStringLiteral("detail");
    QStringList lines;
    QString line;
    for (; rs.ReadText(column, line); rs.MoveNext()) lines << line.trimmed();
    rs.Close();
    return lines.join(QStringLiteral(" | "));
  }

  std::vector<PlanCase> Cases() {
    std::vector<PlanCase> cases;
    QString from, to;
    EXPECT_TRUE(
        TimeRangeBounds(QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 7), QTime()), &from, &to));
    const Dialect::Kind engine = conn->dialect().kind();
    const auto ledger = [&](LedgerBook book, LedgerCriterion criterion) {
      LedgerQuery query;
      query.book = book;
      query.criterion = criterion;
      query.keyword = QStringLiteral("1");
      query.from = from;
      query.to = to;
      query.place = storeroom;
      return LedgerQueryStatement(query, engine);
    };
    const bool one = storeroom == QStringLiteral("北京");
    const Read keyword = one ? Read::TableScan : Read::PlaceIndex;
    for (LedgerBook book : {LedgerBook::Issue, LedgerBook::Receipt}) {
      const QString table = book == LedgerBook::Issue ? QStringLiteral("chu_ku") : QStringLiteral("ru_ku");
      cases.push_back({"product name", table, ledger(book, LedgerCriterion::ProductName), keyword, keyword});
      cases.push_back({"product number", table, ledger(book, LedgerCriterion::ProductNumber), keyword, keyword});
      if (book == LedgerBook::Issue)
        cases.push_back({"project", table, ledger(book, LedgerCriterion::Project), keyword, keyword});
      cases.push_back(
          {"date range", table, ledger(book, LedgerCriterion::TimeRange), Read::PlaceAndTime, Read::PlaceAndTime});
    }
    const QString stock = QStringLiteral("tab_total");
    cases.push_back(
        {"stock-in lookup", stock, StockInLookupStatement(QStringLiteral("1"), storeroom, engine), keyword, keyword});
    cases.push_back({"stock search", stock,
                     stockout::StockSearchStatement(QStringLiteral("1"), false, storeroom, engine), keyword, keyword});
    cases.push_back({"stock search, no keyword", stock,
                     stockout::StockSearchStatement(QString(), false, storeroom, engine), keyword, keyword});
    cases.push_back({"suggestions", stock, stockout::SuggestionStatement(QStringLiteral("1"), false, storeroom, engine),
                     Read::PlaceEntries, keyword});
    cases.push_back({"suggestions, every storeroom", stock,
                     stockout::SuggestionStatement(QStringLiteral("1"), true, storeroom, engine), Read::OnePass,
                     Read::OnePass});
    for (const char* box : {"", "1"})
      cases.push_back({*box ? "stock search, every storeroom, keyword" : "stock search, every storeroom", stock,
                       stockout::StockSearchStatement(QLatin1String(box), true, stockout::kAllStorerooms, engine),
                       Read::OnePass, Read::OnePass});
    for (const char* words : {"", "1"}) {
      StockOverviewQuery overview;
      overview.keyword = QLatin1String(words);
      overview.place = storeroom;
      const char* label = *words ? "stock overview, keyword" : "stock overview";
      cases.push_back({label, stock, StockOverviewStatement(overview, engine),
                       one ? Read::ScanAndSort : Read::PlaceIndex, one ? Read::Joined : Read::PlaceIndex});
      overview.place.clear();
      cases.push_back({*words ? "stock overview, every storeroom, keyword" : "stock overview, every storeroom", stock,
                       StockOverviewStatement(overview, engine), Read::ScanAndSort, Read::Joined});
    }
    return cases;
  }

  QString storeroom;
};

// Whether the plan reads the statement as it must; the plan's text otherwise.
::testing::AssertionResult ReadsAs(const QString& plan, const QString& table, Read read, bool postgres) {
  bool ok = true;
  const QString placeIndex = QStringLiteral("ix_") + table + QStringLiteral("_place_");
  switch (read) {
    case Read::Any:
      break;
    case Read::PlaceEntries:
      ok = postgres ? false
                    : plan.contains(QStringLiteral("USING COVERING INDEX ") + placeIndex) &&
                          plan.contains(QStringLiteral("(place=?)"));
      break;
    case Read::OnePass:
      ok = postgres ? plan.contains(QStringLiteral("Seq Scan on ") + table) && !plan.contains(QStringLiteral("Index"))
                    : (plan.startsWith(QStringLiteral("SCAN ") + table + QStringLiteral(" |")) ||
                       plan.startsWith(QStringLiteral("SCAN ") + table + QStringLiteral(" USING COVERING INDEX "))) &&
                          !plan.contains(QStringLiteral("USING INDEX"));
      break;
    case Read::ScanAndSort:
      // The stock rows are "t" in the overview's statement.
      ok = !postgres && plan.startsWith(QStringLiteral("SCAN t |")) &&
           plan.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY")) &&
           !plan.contains(QStringLiteral("ix_tab_total"));
      break;
    case Read::Joined:
      ok = postgres && !plan.contains(QStringLiteral("Nested Loop"));
      break;
    case Read::TableScan:
      ok = postgres ? plan.contains(QStringLiteral("Seq Scan on ") + table) && !plan.contains(QStringLiteral("Index"))
                    : plan == QStringLiteral("SCAN ") + table;
      break;
    case Read::PlaceIndex:
      ok = postgres ? plan.contains(QStringLiteral("Index Scan on ") + placeIndex) ||
                          plan.contains(QStringLiteral("Index Scan using ") + placeIndex)
                    : plan.contains(QStringLiteral("USING INDEX ") + placeIndex) &&
                          plan.contains(QStringLiteral("(place=?)"));
      break;
    case Read::PlaceAndTime:
      ok = postgres ? plan.contains(QStringLiteral("ix_") + table + QStringLiteral("_place_time")) &&
                          plan.contains(QStringLiteral("\"time\" >= ")) && plan.contains(QStringLiteral("Index Cond"))
                    : plan.contains(QStringLiteral("USING INDEX ix_") + table +
                                    QStringLiteral("_place_time (place=? AND time>? AND time<?)"));
      break;
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << plan.toStdString();
}

TEST_P(LedgerPlanTest, OneStoreroomIsReadInOnePassAndOneOfTenThroughItsIndex) {
  for (Shape shape : {Shape::OneStoreroom, Shape::TenStorerooms}) {
    if (shape == Shape::TenStorerooms) {
      conn.reset();
      for (const char* t : {"chu_ku", "ru_ku", "tab_total", "min_stock"})
        Exec(QStringLiteral("delete from ") + QLatin1String(t));
    }
    Fill(shape);
    for (const PlanCase& c : Cases())
      EXPECT_TRUE(ReadsAs(Plan(c.statement), c.table, OnPostgres() ? c.onPostgres : c.onSqlite, OnPostgres()))
          << storeroom.toStdString() << ", " << c.label << ": " << c.statement.text.toStdString();
  }
}

JXC_ON_BOTH_ENGINES(LedgerPlanTest);

// A new demo file has its statistics from the start, one storeroom's share
// of each ledger among them.
TEST(PlannerStatisticsTest, NewDemoFileHasStatistics) {
  TestWorkspace ws;
  ws.CreateDemoDatabase();
  for (const char* index : {"ix_chu_ku_place_time", "ix_ru_ku_place_time", "ix_tab_total_place_name"}) {
    const QString stat =
        ws.Column(QStringLiteral("select stat from sqlite_stat1 where idx = '%1'").arg(QLatin1String(index))).value(0);
    const QStringList figures = stat.split(QLatin1Char(' '));
    ASSERT_GE(figures.size(), 2) << index;
    EXPECT_EQ(figures[1].toInt(), (figures[0].toInt() + 1) / 2) << index << ": " << stat.toStdString();
  }
}

// What the client leaves in sqlite_stat1 when it opens a file: statistics for
// a file filled by another program; the storeroom figure of a sampled
// analysis (which only sees the first storeroom) set from the true number of
// storerooms; statistics of a much smaller table taken again; figures close
// to the truth left alone.
TEST(PlannerStatisticsTest, OpenSetsStatisticsTrueToTheTables) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  const auto fill = [&ws](int from, int to) {
    ws.Exec(QStringLiteral("with recursive s(n) as (select %1 union all select n + 1 from s where n < %2) "
                           "insert into ru_ku (num, name, brand, unit, specs, quantity, time, place) "
                           "select 'P' || n, '产品' || (n % 500), '品牌', 'M', '个', 1, '2024-01-01 08:00:00', "
                           "'库房' || (n % 4) from s")
                .arg(from)
                .arg(to));
  };
  const auto stat = [&ws] {
    return ws.Column(QStringLiteral("select stat from sqlite_stat1 where idx = 'ix_ru_ku_place_time'")).value(0);
  };
  const auto open = [&ws] {
    DbConnection db(ws.Config());
    ASSERT_TRUE(db.ConnectDefault()) << db.LastError().toStdString();
  };
  fill(1, 20000);
  open();
  EXPECT_EQ(stat().section(QLatin1Char(' '), 0, 1), QStringLiteral("20000 5000"));

  // What a sampled analysis leaves (an earlier client's close did that): the
  // first 1000 index entries are all of one storeroom, the size a guess.
  ws.Exec(QStringLiteral("update sqlite_stat1 set stat = '9888 1001 1' where idx = 'ix_ru_ku_place_time'"));
  open();
  EXPECT_EQ(stat(), QStringLiteral("20000 5000 1"));

  // Grown tenfold since: analysed again.
  fill(20001, 200000);
  open();
  EXPECT_EQ(stat().section(QLatin1Char(' '), 0, 1), QStringLiteral("200000 50000"));

  // Close enough: left as it is (an open writes only what is far off).
  ws.Exec(QStringLiteral("update sqlite_stat1 set stat = '190000 49000 1' where idx = 'ix_ru_ku_place_time'"));
  open();
  EXPECT_EQ(stat(), QStringLiteral("190000 49000 1"));
}

// While another client writes, the open goes ahead without statistics; the
// next open takes them.
TEST(PlannerStatisticsTest, OpenWhileAnotherClientWritesLeavesThemToTheNextOpen) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  ws.Exec(
      QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 from s where n < 5000) "
                     "insert into ru_ku (num, name, place, time) select 'P' || n, '产品', '北京', '2024' from s"));
  const auto stats = [&ws] {
    return ws.Column(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")).value(0) ==
                   QLatin1String("1")
               ? ws.Column(QStringLiteral("select stat from sqlite_stat1 where idx = 'ix_ru_ku_place_time'"))
               : QStringList();
  };
  const QString writer = QStringLiteral("writer-") + QUuid::createUuid().toString();
  {
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writer);
    other.setDatabaseName(ws.SqliteFile());
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec(QStringLiteral("begin immediate")));
    {
      DbConnection db(ws.Config());
      ASSERT_TRUE(db.ConnectDefault()) << db.LastError().toStdString();
      EXPECT_TRUE(db.IsOpen());
    }
    ASSERT_TRUE(lock.exec(QStringLiteral("commit")));
    EXPECT_TRUE(stats().isEmpty());
    other.close();
  }
  QSqlDatabase::removeDatabase(writer);
  DbConnection db(ws.Config());
  ASSERT_TRUE(db.ConnectDefault()) << db.LastError().toStdString();
  ASSERT_EQ(stats().size(), 1);
  EXPECT_EQ(stats()[0].section(QLatin1Char(' '), 0, 1), QStringLiteral("5000 5000"));
}

// The rows reach the caller as they are read, in list order (line number,
// then LedgerFields, whatever the table's column order), NULL as "", with the
// total; a statement the engine refuses hands over nothing.
TEST(LedgerPlanTest, StreamedRowsAreTheListedRows) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  ws.Exec(
      QStringLiteral("insert into chu_ku (num, name, brand, unit, specs, quantity, time, place, log) values "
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

// BookIssue on the embedded database and on the PostgreSQL server: one
// transaction per out-list, exactly one stock row per line, figures in range.
#include <QDateTime>

#include "core/db_engines.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/posting/quantity.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

// The model lands in the unit column and the unit of measure in specs, the same order as the rows
// seeded in SetUp. stockBefore is the stock figure the out-list was read with, which the booking
// checks the row against.
IssueLine Line(const QString& num, const QString& name, qint64 quantity, qint64 stockBefore,
               const QString& project = QStringLiteral("一号工程")) {
  IssueLine l;
  l.num = num;
  l.name = name;
  l.brand = QStringLiteral("世达");
  l.model = QStringLiteral("M-") + num;
  l.unitOfMeasure = QStringLiteral("把");
  l.quantity = quantity;
  l.stockBefore = stockBefore;
  l.place = QStringLiteral("北京");
  l.project = project;
  return l;
}

// SetUp seeds P1 in two storerooms and P2 in one, and only then opens conn with Connect.
class IssueBookingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // When the engine is unavailable or the base setup already failed, seeding is skipped.
    if (IsSkipped() || HasFailure()) return;
    Exec(
        QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
                       "('P1','螺丝刀','世达','M-P1','把',25,'2024-01-02 08:00:00','北京'),"
                       "('P2','扳手','世达','M-P2','把',10,'2024-01-02 08:00:00','北京'),"
                       "('P1','螺丝刀','世达','M-P1','把',7,'2024-01-02 08:00:00','宁波')"));
    Connect();
  }

  // Rows are flattened to num/place/quantity and sorted, so comparisons do not depend on the order
  // the engine returns them in.
  QStringList Stock() {
    return Column(QStringLiteral("SELECT num||'/'||place||'/'||quantity FROM tab_total ORDER BY num, place, quantity"));
  }
  QStringList Ledger() {
    return Column(QStringLiteral(
        "SELECT num||'/'||name||'/'||brand||'/'||unit||'/'||specs||'/'||quantity||'/'||time||'/'||place||'/'||log "
        "FROM chu_ku ORDER BY num"));
  }
  // The seeded stock; matching it after a refused or failed booking shows no stock row changed.
  const QStringList kUntouched = {"P1/北京/25", "P1/宁波/7", "P2/北京/10"};
  // The time the ledger rows carry.
  const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
};

// The update writes stockBefore − quantity (25 − 10 = 15, 10 − 10 = 0). It only matches while the
// stored quantity still equals stockBefore and exactly one row exists for num, name and place, so
// a changed or duplicated row updates nothing.
TEST_P(IssueBookingTest, BooksEveryLineInOneTransactionWithBoundValues) {
  // The recorder captures each statement as its text, a bar, then its bound values.
  StatementRecorder recorder;
  const IssueOutcome o =
      BookIssue(*conn, {Line("P1", "螺丝刀", 10, 25), Line("P2", "扳手", 10, 10, "二号工程")}, stamp);
  ASSERT_TRUE(o.Booked()) << o.error.toStdString();
  const QString update = QStringLiteral(
      "update tab_total set quantity=?  where num =? and name = ? and place = ? and quantity = ? and "
      "(select count(*) from tab_total where num = ? and name = ? and place = ?) = 1 | ");
  const QString insert = QStringLiteral(
      "INSERT INTO chu_ku (num,name,brand,unit,specs,quantity,time,place,log) VALUES "
      "(?,?,?,?,?,?,?,?,?) | ");
  // The connection's one look for the document tables, before the
  // transaction; the locks of a server come first, in key order (扳手 before
  // 螺丝刀); then update and ledger row line by line, in list order; last the
  // document: the day's number under its lock, the document, its lines.
  QStringList expected = {"select doc_no from danju where 1 = 0"};
  if (OnPostgres())
    expected << "select quantity from tab_total where num = ? and name = ? and place = ? for update | "
                "'P2' '扳手' '北京'"
             << "select quantity from tab_total where num = ? and name = ? and place = ? for update | "
                "'P1' '螺丝刀' '北京'";
  expected << update + "15 'P1' '螺丝刀' '北京' 25 'P1' '螺丝刀' '北京'"
           << insert + "'P1' '螺丝刀' '世达' 'M-P1' '把' 10 '2024-03-05 14:07:09' '北京' '一号工程'"
           << update + "0 'P2' '扳手' '北京' 10 'P2' '扳手' '北京'"
           << insert + "'P2' '扳手' '世达' 'M-P2' '把' 10 '2024-03-05 14:07:09' '北京' '二号工程'";
  // pg_advisory_xact_lock holds until the transaction ends, so the max(serial) read and the
  // document insert after it run under that lock.
  if (OnPostgres())
    expected << QStringLiteral("select pg_advisory_xact_lock(?) | %1")
                    .arg(qint64(Dialect::KeyDigest(QStringLiteral("jxc.danju\x1f"
                                                                  "CK2024-03-05"))));
  // The serial is read as max(serial) over CK documents in [day, next day); with no document that
  // day the number ends in 0001. The document's project joins the lines' projects with "、", and
  // the lines are numbered 1 and 2 in list order.
  expected << "select max(serial) as serial from danju where kind = ? and time >= ? and time < ? | 'CK' "
              "'2024-03-05' '2024-03-06'"
           << "insert into danju (doc_no, kind, serial, time, place, project, account, ref_no, reason, reversed_by) "
              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL) | 'CK20240305-0001' 'CK' 1 '2024-03-05 14:07:09' '北京' "
              "'一号工程、二号工程' '' '' ''"
           << "insert into danju_mx (doc_no, line_no, num, name, brand, unit, specs, quantity, project, returned, "
              "ref_line) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) | "
              "'CK20240305-0001' 1 'P1' '螺丝刀' '世达' 'M-P1' '把' 10 '一号工程' 0 0 'CK20240305-0001' 2 'P2' "
              "'扳手' '世达' 'M-P2' '把' 10 '二号工程' 0 0";
  EXPECT_EQ(recorder.described, expected);
  EXPECT_EQ(o.documentNumber, "CK20240305-0001");
  EXPECT_EQ(Stock(), (QStringList{"P1/北京/15", "P1/宁波/7", "P2/北京/0"}));
  EXPECT_EQ(Ledger(), (QStringList{"P1/螺丝刀/世达/M-P1/把/10/2024-03-05 14:07:09/北京/一号工程",
                                   "P2/扳手/世达/M-P2/把/10/2024-03-05 14:07:09/北京/二号工程"}));
}

// P1's update runs before P2's in the same transaction. P1 still showing 25 and the ledger staying
// empty prove it was rolled back, and the outcome names the line that failed.
TEST_P(IssueBookingTest, StockRowChangedGoneOrDuplicatedIsRefusedAndNothingIsBooked) {
  struct Case {
    const char* name;
    QString change;
    QStringList stockAfterChange;
    IssueOutcome::Kind kind;
  };
  const Case cases[] = {
      {"changed",
       QStringLiteral("UPDATE tab_total SET quantity=8 WHERE num='P2'"),
       {"P1/北京/25", "P1/宁波/7", "P2/北京/8"},
       IssueOutcome::Kind::Conflict},
      {"gone",
       QStringLiteral("DELETE FROM tab_total WHERE num='P2'"),
       {"P1/北京/25", "P1/宁波/7"},
       IssueOutcome::Kind::Conflict},
      // Two rows of one product in one storeroom: 3 would leave both; told as such.
      {"duplicated",
       QStringLiteral("INSERT INTO tab_total (num,name,quantity,place) VALUES ('P2','扳手',10,'北京')"),
       {"P1/北京/25", "P1/宁波/7", "P2/北京/10", "P2/北京/10"},
       IssueOutcome::Kind::DuplicateStock},
  };
  // A database from before the unique stock-row index, which may hold copies.
  Exec(QStringLiteral("DROP INDEX IF EXISTS ux_tab_total_num_name_place"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first restores a single P2 row of 10, since the previous case may have deleted or
    // duplicated it.
    Exec(QStringLiteral("DELETE FROM tab_total WHERE num='P2'"));
    Exec(QStringLiteral("INSERT INTO tab_total (num,name,quantity,place) VALUES ('P2','扳手',10,'北京')"));
    Exec(c.change);
    const IssueOutcome o = BookIssue(*conn, {Line("P1", "螺丝刀", 10, 25), Line("P2", "扳手", 3, 10)}, stamp);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.num, QStringLiteral("P2"));
    EXPECT_EQ(o.name, QStringLiteral("扳手"));
    EXPECT_EQ(Stock(), c.stockAfterChange);
    EXPECT_TRUE(Ledger().isEmpty());
  }
}

// A valid P1 line comes first, and one bad P2 figure still refuses the whole list. No statement is
// recorded at all, not even the look for the document tables.
TEST_P(IssueBookingTest, FiguresOutsideTheRangeAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    qint64 quantity, stockBefore;
  };
  const Case cases[] = {
      {"nothing issued", 0, 10},
      {"negative", -1, 10},
      {"above the stock", 11, 10},
      {"quantity past the range", kMaxQuantity + 1, kMaxQuantity + 1},
      {"stock past the range", 1, kMaxQuantity + 1},
      {"stock below zero", 1, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatementRecorder recorder;
    const IssueOutcome o =
        BookIssue(*conn, {Line("P1", "螺丝刀", 1, 25), Line("P2", "扳手", c.quantity, c.stockBefore)}, stamp);
    EXPECT_EQ(o.kind, IssueOutcome::Kind::Refused);
    EXPECT_EQ(o.num, QStringLiteral("P2"));
    EXPECT_TRUE(recorder.statements.isEmpty()) << recorder.described.join("\n").toStdString();
  }
  EXPECT_EQ(Stock(), kUntouched);
  // The top of the range itself books.
  Exec(QStringLiteral("UPDATE tab_total SET quantity=2147483647 WHERE num='P2'"));
  // The stock is set to the range's top value, 2147483647; booking all of it is accepted, and the
  // ledger row carries that figure.
  EXPECT_TRUE(BookIssue(*conn, {Line("P2", "扳手", kMaxQuantity, kMaxQuantity)}, stamp).Booked());
  EXPECT_EQ(Column(QStringLiteral("SELECT quantity FROM chu_ku")), QStringList{"2147483647"});
}

// Each stored value is one the stock reader cannot take. The outcome reports it as UnreadableStock
// for P2, and P1's stock and the ledger stay untouched.
TEST_P(IssueBookingTest, StoredStockNoReaderCanTakeIsNamedWithItsText) {
  QStringList stored = {QStringLiteral("-5")};
  // Only the embedded file can hold text or a figure past the integer column.
  if (!OnPostgres()) stored << QStringLiteral("'12abc'") << QStringLiteral("9999999999");
  for (const QString& value : stored) {
    SCOPED_TRACE(value.toStdString());
    Exec(QStringLiteral("UPDATE tab_total SET quantity=%1 WHERE num='P2'").arg(value));
    const IssueOutcome o = BookIssue(*conn, {Line("P1", "螺丝刀", 10, 25), Line("P2", "扳手", 3, 12)}, stamp);
    EXPECT_EQ(o.kind, IssueOutcome::Kind::UnreadableStock);
    EXPECT_EQ(o.num, QStringLiteral("P2"));
    // The stored value comes back without the SQL quotes used to write '12abc'.
    EXPECT_EQ(o.stockText, QString(value).remove(QLatin1Char('\'')));
    EXPECT_EQ(Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num='P1' AND place='北京'")),
              QStringList{"25"});
    EXPECT_TRUE(Ledger().isEmpty());
  }
}

// With chu_ku dropped, the ledger insert fails after the stock update. The outcome carries the
// step, the product and the driver's error, and the stock update is rolled back.
TEST_P(IssueBookingTest, ALedgerWriteThatFailsNamesTheProductAndBooksNothing) {
  Exec(QStringLiteral("DROP TABLE chu_ku"));
  const IssueOutcome o = BookIssue(*conn, {Line("P1", "螺丝刀", 10, 25)}, stamp);
  EXPECT_EQ(o.kind, IssueOutcome::Kind::Failed);
  EXPECT_EQ(o.step, IssueOutcome::Step::Ledger);
  EXPECT_EQ(o.num, QStringLiteral("P1"));
  EXPECT_TRUE(o.error.contains(QStringLiteral("chu_ku"))) << o.error.toStdString();
  EXPECT_EQ(Stock(), kUntouched);
}

// A typed quantity of 0 or less is Ignored before the stock is looked at, even when the stock is
// missing. Otherwise, a missing, negative or past-range stock is UnreadableStock, a quantity above
// the stock is AboveStock, and anything else is Accepted.
TEST(IssueQuantityCheck, TypedQuantityAgainstTheStockFigure) {
  struct Case {
    qint64 typed;
    std::optional<qint64> stock;
    QuantityCheck expected;
  };
  const Case cases[] = {
      {0, 10, QuantityCheck::Ignored},
      {-3, std::nullopt, QuantityCheck::Ignored},
      {1, std::nullopt, QuantityCheck::UnreadableStock},
      {1, -5, QuantityCheck::UnreadableStock},
      {1, kMaxQuantity + 1, QuantityCheck::UnreadableStock},
      {11, 10, QuantityCheck::AboveStock},
      {kMaxQuantity + 1, kMaxQuantity, QuantityCheck::AboveStock},
      {10, 10, QuantityCheck::Accepted},
      {kMaxQuantity, kMaxQuantity, QuantityCheck::Accepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(CheckIssueQuantity(c.typed, c.stock), c.expected);
  }
}

// Instantiates the fixture's tests once per engine.
JXC_ON_BOTH_ENGINES(IssueBookingTest);

}  // namespace
}  // namespace jxc::test

// The posting engine itself, on the embedded database and on PostgreSQL:
// every problem of a posting found before anything is written, lines of one
// stock row building on one another, a new product's row made once, the
// many-row path of a large read-then-write posting giving the same rows as
// line by line, and a kind's hooks that stop it inside the transaction.
#include <QDateTime>
#include <functional>

#include "core/db_engines.h"
#include "ledger/documents/documents.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/posting/posting.h"
#include "ledger/posting/stock_locks.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

// One booking stamp for 14:07:09 on 5 March 2024. It is built on the first call and then shared by
// every posting in the file. The document numbers the tests expect (PD20240305-0001) carry this
// date.
const BookingStamp& Stamp() {
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

// The place written on the seeded stock rows, on every posting line and on the document that Of
// builds.
const QString kBeijing = QStringLiteral("北京");

// Builds a line that moves `delta` on the stock row of `num`. Name, brand and model are derived
// from `num` the same way the seeded rows were written (产品P1, M-P1), so Apply("P1", …) names the
// seeded P1 row and not a new one.
PostingLine Apply(const QString& num, qint64 delta, LedgerWrite book = LedgerWrite::Receipt) {
  PostingLine l = LineOf(num, QStringLiteral("产品") + num, QStringLiteral("世达"), QStringLiteral("M-") + num,
                         QStringLiteral("把"), kBeijing);
  l.guard = StockGuard::Apply;
  l.delta = delta;
  l.ledger = book;
  // The ledger takes the size of the move without its sign. Apply("P2", -6, LedgerWrite::Issue)
  // takes 6 off the stock and books 6 into the issue ledger.
  l.ledgerQuantity = qAbs(delta);
  // Only issue lines get a log text; the ledger comparison in the many-row test reads it back from
  // chu_ku.
  if (book == LedgerWrite::Issue) l.log = QStringLiteral("盘点");
  return l;
}

// Each test starts from three stock rows at the same place: P1 holds 10, P2 holds 5 and P3 holds
// 6.
class PostingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // When the base set-up has skipped the engine or already failed, seeding is left out, so no
    // second failure is piled on the first.
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','产品P1','世达','M-P1','把',10,'2024-01-02 08:00:00','北京'),"
        "('P2','产品P2','世达','M-P2','把',5,'2024-01-02 08:00:00','北京'),"
        "('P3','产品P3','世达','M-P3','把',6,'2024-01-02 08:00:00','北京')");
    Connect();
  }
  // A snapshot of stock rows, issue rows, receipt rows and the document count, each sorted by
  // number and quantity. Two snapshots compare equal only when nothing at all was written between
  // them.
  QStringList State() {
    return Column("SELECT num || '=' || quantity FROM tab_total ORDER BY num, quantity") +
           Column("SELECT 'out ' || num || ' ' || quantity FROM chu_ku ORDER BY num, quantity") +
           Column("SELECT 'in ' || num || ' ' || quantity FROM ru_ku ORDER BY num, quantity") +
           Column("SELECT 'doc ' || count(*) FROM danju");
  }
  // Wraps the lines into one stocktake document at kBeijing. Each posting line is copied onto a
  // document line with its delta as the quantity and zeros in the remaining numeric fields.
  Posting Of(std::vector<PostingLine> lines) {
    Posting p;
    p.lines = std::move(lines);
    p.document.kind = doc::kStocktake;
    p.document.place = kBeijing;
    for (const PostingLine& l : p.lines)
      p.document.lines.push_back({0, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.delta, l.log, 0, 0});
    return p;
  }
};

TEST_P(PostingTest, EveryProblemIsFoundBeforeAnythingIsWrittenAndToldInLineOrder) {
  // Only the embedded file can hold a figure no reader takes.
  if (!OnPostgres()) Exec("INSERT INTO tab_total (num,name,quantity,place) VALUES ('P4','产品P4','12x','北京')");
  const QStringList before = State();
  // Problems are reported by line index from 0. Index 0 (P1 +2, giving 12) and index 3 (P3 -1) are
  // valid, so only indexes 1, 2 and 4 (and 5 on the embedded file) should be reported.
  Posting p = Of(
      {Apply("P1", 2), Apply("P2", -6, LedgerWrite::Issue), Apply("P9", 1), Apply("P3", -1), Apply("P1", 2147483647)});
  if (!OnPostgres()) p.lines.push_back(Apply("P4", 1));
  const PostOutcome o = Post(*conn, p, Stamp());
  // The posting is refused at the stock step with every problem collected, not only the first.
  ASSERT_EQ(o.kind, PostOutcome::Kind::Refused);
  EXPECT_EQ(o.step, PostOutcome::Step::Stock);
  std::vector<std::pair<StockProblem::Kind, int>> told;
  for (const StockProblem& problem : o.problems) told.push_back({problem.kind, problem.line});
  // P2 holds 5: 6 would take it below zero; P9 has no row; P1 builds on the
  // first line's 12 and passes the range.
  std::vector<std::pair<StockProblem::Kind, int>> expected = {
      {StockProblem::Kind::Short, 1}, {StockProblem::Kind::Missing, 2}, {StockProblem::Kind::Overflow, 4}};
  if (!OnPostgres()) expected.push_back({StockProblem::Kind::Unreadable, 5});
  EXPECT_EQ(told, expected);
  // The shortage on P2 reports the stock it found: 5.
  EXPECT_EQ(o.problems[0].stock, 5);
  if (!OnPostgres()) {
    EXPECT_EQ(o.problems[3].figure, QStringLiteral("12x"));
  }
  EXPECT_EQ(State(), before);
}

// Both P8 lines may create the row. The second must add to the row the first created: 3 + 4 = 7,
// in a single P8 row. P1 goes 10 → 7 → 0 only if the second issue sees the first one's result.
TEST_P(PostingTest, LinesOfOneRowBuildOnOneAnotherAndANewRowIsMadeOnce) {
  PostingLine first = Apply("P8", 3);
  first.createIfMissing = true;
  first.receiptStyle = true;
  PostingLine second = first;
  second.delta = 4;
  second.ledgerQuantity = 4;
  Posting p = Of({first, second, Apply("P1", -3, LedgerWrite::Issue), Apply("P1", -7, LedgerWrite::Issue)});
  const PostOutcome o = Post(*conn, p, Stamp());
  ASSERT_TRUE(o.Booked()) << o.error.toStdString();
  EXPECT_EQ(o.number, QStringLiteral("PD20240305-0001"));
  // Receipt lines show up as "in" rows and issue lines as "out" rows, each with its own quantity,
  // under one document.
  EXPECT_EQ(State(),
            (QStringList{"P1=0", "P2=5", "P3=6", "P8=7", "out P1 3", "out P1 7", "in P8 3", "in P8 4", "doc 1"}));
}

// A stocktake-sized posting on a server locks its rows a few hundred per
// statement, in key order as one by one, and holds them to the end.
class RowLockWatch : public StatementObserver {
 public:
  // Observation lasts exactly as long as the object: it registers in the constructor and
  // unregisters in the destructor.
  explicit RowLockWatch(std::function<void()> during) : during_(std::move(during)) { AddStatementObserver(this); }
  ~RowLockWatch() override { RemoveStatementObserver(this); }
  // Fires only on the first many-row lock statement. The posting's transaction is still open at
  // that point, so `during_` can probe the locks from outside while they are held. The statement's
  // bound values are kept for the test.
  void StatementSent(const QString&, const SqlStatement& statement, bool) override {
    if (seen.isEmpty() && statement.text.startsWith(QStringLiteral("select t.quantity from (values"))) {
      seen = statement.values;
      during_();
    }
  }
  QVariantList seen;

 private:
  std::function<void()> during_;
};

TEST_P(PostingTest, TheManyRowPathLocksItsRowsInKeyOrderFewPerStatement) {
  if (!OnPostgres()) GTEST_SKIP() << "the embedded engine's write lock is taken at BEGIN";
  QStringList values;
  // Five rows more than one statement may lock, so the posting needs exactly two lock statements:
  // one full and one of five.
  const int count = int(kRowLocksPerStatement) + 5;
  for (int i = 0; i < count; ++i)
    values << QStringLiteral("('R%1','产品R%1','世达','M','把',%1,'2024-01-02 08:00:00','北京')").arg(1000 + i);
  Exec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES ") +
       values.join(QLatin1Char(',')));
  std::vector<PostingLine> lines;
  // The lines are pushed in reverse key order, so any key order in the lock statement comes from
  // the posting itself.
  for (int i = count - 1; i >= 0; --i) lines.push_back(Apply(QStringLiteral("R%1").arg(1000 + i), 1));
  bool lockedMeanwhile = false;
  // A second connection tries to lock R1000 without waiting. A failed Execute means the posting's
  // first lock statement already holds that row.
  RowLockWatch watch([&] {
    DbConnection other(ws.Config());
    ASSERT_TRUE(other.ConnectDefault());
    lockedMeanwhile =
        !other.Execute(SqlStatement("select quantity from tab_total where num = 'R1000' for update nowait"));
  });
  StatementRecorder recorder;
  Posting many = Of(lines);
  ASSERT_TRUE(Post(*conn, many, Stamp()).Booked());
  // Two batched lock statements and no per-row lock query.
  EXPECT_EQ(recorder.StartingWith("select t.quantity from (values").size(), 2);
  EXPECT_TRUE(recorder.StartingWith("select quantity from tab_total where num = ?").isEmpty());
  // Listed in key order (the lines came in reverse): 产品R1000 first.
  ASSERT_EQ(watch.seen.size(), qsizetype(kRowLocksPerStatement * 3));
  EXPECT_EQ(watch.seen.mid(0, 6), (QVariantList{"R1000", "产品R1000", "北京", "R1001", "产品R1001", "北京"}));
  EXPECT_TRUE(lockedMeanwhile);
  // 1000 + 1 from the receipt.
  EXPECT_EQ(Column("SELECT quantity FROM tab_total WHERE num = 'R1000'"), QStringList{"1001"});
}

// A stocktake-sized posting reads the storeroom once and writes many rows per
// statement; a small one goes line by line. Both book the same rows.
TEST_P(PostingTest, ManyReadThenWriteLinesGoThroughTheManyRowPathWithTheSameRows) {
  QStringList values;
  // kBatchFrom rows Q10 and up, each holding its own number as quantity.
  for (int i = 10; i < 10 + int(kBatchFrom); ++i)
    values << QStringLiteral("('Q%1','产品Q%1','世达','M-Q%1','把',%1,'2024-01-02 08:00:00','北京')").arg(i);
  Exec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES ") +
       values.join(QLatin1Char(',')));
  std::vector<PostingLine> lines;
  // Odd rows issue 1 and even rows receive 2, so one posting writes both ledgers.
  for (int i = 10; i < 10 + int(kBatchFrom); ++i)
    lines.push_back(i % 2 ? Apply(QStringLiteral("Q%1").arg(i), -1, LedgerWrite::Issue)
                          : Apply(QStringLiteral("Q%1").arg(i), 2));
  StatementRecorder recorder;
  Posting many = Of(lines);
  ASSERT_TRUE(Post(*conn, many, Stamp()).Booked());
  // The storeroom is read once, then one bulk update and one insert per ledger.
  EXPECT_EQ(recorder.StartingWith("select num, name, ").size(), 1);
  EXPECT_EQ(recorder.StartingWith("update tab_total set quantity = v.column3").size(), 1);
  EXPECT_EQ(recorder.StartingWith("INSERT INTO ru_ku").size(), 1);
  EXPECT_EQ(recorder.StartingWith("INSERT INTO chu_ku").size(), 1);
  const QStringList afterMany = Column("SELECT num || '=' || quantity FROM tab_total WHERE num LIKE 'Q%' ORDER BY num");
  const QStringList ledgersMany = Column(
      "SELECT num || ' ' || quantity || ' ' || time FROM ru_ku UNION ALL SELECT num || ' ' || quantity || ' ' || log "
      "FROM chu_ku ORDER BY 1");

  // The same moves back and forth line by line (fewer lines than the batch).
  recorder.Clear();
  // This second posting repeats the moves on rows the first already changed, so every row but the
  // last moves twice.
  lines.pop_back();
  Posting few = Of(lines);
  ASSERT_TRUE(Post(*conn, few, Stamp()).Booked());
  EXPECT_TRUE(recorder.StartingWith("update tab_total set quantity = v.column3").isEmpty());
  // One single-row update per line.
  EXPECT_EQ(recorder.StartingWith("update tab_total set quantity=?").size(), lines.size());
  for (int i = 10; i < 10 + int(kBatchFrom); ++i) {
    const qint64 step = i % 2 ? -1 : 2;
    // Q10 (even) goes 10 → 12 → 14. Q11 (odd) goes 11 → 10 → 9. The last row, dropped from the
    // second posting, moves once.
    const qint64 times = i < 9 + int(kBatchFrom) ? 2 : 1;
    EXPECT_EQ(afterMany.value(i - 10), QStringLiteral("Q%1=%2").arg(i).arg(i + step));
    EXPECT_EQ(Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = 'Q%1'").arg(i)),
              QStringList{QString::number(i + step * times)});
  }
  // One ledger row per line of the first posting.
  EXPECT_EQ(ledgersMany.size(), int(kBatchFrom));
}

TEST_P(PostingTest, AHookThatSaysNoRollsBackWhatWasWritten) {
  const QStringList before = State();
  // A prepare hook that returns false stops at Prepare. Returning true lets the posting reach
  // `finish`, whose false stops it at Finish.
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "finish" : "prepare");
    Posting p = Of({Apply("P1", 1)});
    bool ranFinish = false;
    // The hook writes P3 = 99 inside the posting's transaction. The unchanged State afterwards
    // proves that the write was rolled back.
    p.prepare = [&](RecordSet& rs, Posting&) {
      EXPECT_TRUE(
          rs.OpenStatement(SqlStatement(QStringLiteral("UPDATE tab_total SET quantity = 99 WHERE num = 'P3'"))));
      rs.Close();
      return atTheEnd;
    };
    // `finish` is handed the number given to the document. Refusing there still removes the
    // document, so the document count stays as it was.
    p.finish = [&](RecordSet&, const QString& number) {
      ranFinish = true;
      EXPECT_EQ(number, QStringLiteral("PD20240305-0001"));
      return false;
    };
    const PostOutcome o = Post(*conn, p, Stamp());
    EXPECT_EQ(o.kind, PostOutcome::Kind::Refused);
    EXPECT_EQ(o.step, atTheEnd ? PostOutcome::Step::Finish : PostOutcome::Step::Prepare);
    // `finish` never runs when `prepare` has already refused.
    EXPECT_EQ(ranFinish, atTheEnd);
    EXPECT_EQ(State(), before);
  }
}

// Runs every PostingTest on both the embedded database and PostgreSQL.
JXC_ON_BOTH_ENGINES(PostingTest);

}  // namespace
}  // namespace jxc::test

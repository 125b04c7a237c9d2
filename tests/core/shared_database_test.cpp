// Databases the client did not create, shared with older clients: decimal
// stock columns, duplicate stock rows, servers that report no row counts,
// backslashes in names, and clients declaring or booking the same products at
// the same moment. On the embedded database and on PostgreSQL.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/concurrent_clients.h"
#include "core/db_engines.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/issue/issue_lookup.h"
#include "ledger/posting/quantity.h"
#include "ledger/receipt/receipt_booking.h"
#include "ledger/receipt/receipt_draft.h"
#include "ledger/receipt/receipt_lookup.h"
#include "ledger/reports/stock_overview.h"

namespace jxc::test {
namespace {

// Made on first use: a global would be built before the date-time rules it uses.
const BookingStamp& Stamp() {
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

// Each case pairs a stored stock text with the whole number it must read as, or none. A fraction
// is allowed only when all its digits are zero, with blanks and a plus sign around it. A bare
// point ("12.", ".0"), an exponent, a minus zero or a second point is refused. The upper bound is
// exact: "2147483647.00" reads as kMaxQuantity and "2147483648.0" reads as nothing.
TEST(StockFigures, AStoredWholeNumberWithAZeroFractionIsThatNumber) {
  struct Case {
    const char* stored;
    std::optional<qint64> read;
  };
  const Case cases[] = {
      {"12", 12},
      {"12.0", 12},
      {"12.00000000", 12},
      {" 12.0000 ", 12},
      {"+7.000", 7},
      {"0.00000000", 0},
      {"2147483647.00", kMaxQuantity},
      {"12.5", {}},
      {"12.00000001", {}},
      {"12.", {}},
      {".0", {}},
      {"1e3", {}},
      {"12abc", {}},
      {"-0.0", {}},
      {"2147483648.0", {}},
      {"12.0.0", {}},
      {"", {}},
  };
  // The stored text goes into the failure message, so a failing case can be told apart from the
  // others.
  for (const Case& c : cases) EXPECT_EQ(StrictQuantity(QString::fromUtf8(c.stored)), c.read) << c.stored;
}

// Typed input is stricter than a stored figure: "12.0" is refused here though StrictQuantity
// accepts it. Full-width digits count as digits ("１２" gives 12), but a trailing unit ("１２件") is
// refused. Negatives are refused, and so are values past kMaxQuantity, including ones too long for
// any integer type.
TEST(TypedQuantities, OnlyAWholeNumberInRangeIsAQuantity) {
  struct Case {
    const char* typed;
    std::optional<qint64> read;
  };
  const Case cases[] = {
      {"12", 12},
      {" 7 ", 7},
      {"１２", 12},
      {"+3", 3},
      {"2147483647", kMaxQuantity},
      {"1e3", {}},
      {"12abc", {}},
      {"１２件", {}},
      {"1.5", {}},
      {"12.0", {}},
      {"", {}},
      {"-5", {}},
      {"2147483648", {}},
      {"99999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedQuantity(QString::fromUtf8(c.typed)), c.read) << c.typed;
  // CheckIssueQuantity sorts the typed text three ways. An exponent is NotAWholeNumber, a blank or
  // negative entry is Ignored rather than an error, and full-width "１０" against 10 is Accepted.
  EXPECT_EQ(CheckIssueQuantity(QStringLiteral("1e3"), 10), QuantityCheck::NotAWholeNumber);
  EXPECT_EQ(CheckIssueQuantity(QStringLiteral(" "), 10), QuantityCheck::Ignored);
  EXPECT_EQ(CheckIssueQuantity(QStringLiteral("-2"), 10), QuantityCheck::Ignored);
  EXPECT_EQ(CheckIssueQuantity(QStringLiteral("１０"), 10), QuantityCheck::Accepted);
}

// Runs once per engine. SetUp connects only when the base setup neither skipped nor failed, so a
// missing server leaves no half-made connection.
class SharedDatabaseTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Connect();
  }
  // The quantity goes into the SQL unquoted, so the stored figure is exactly the text given, e.g.
  // 12.5 on a decimal column. Brand, unit, specs and time are the same for every seeded row.
  void Seed(const QString& num, const QString& name, const QString& quantity, const QString& place = "北京") {
    Exec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) "
                        "VALUES ('%1','%2','B','M','个',%3,'2024-01-02 03:04:05','%4')")
             .arg(num, name, quantity, place));
  }
  // The stock column as some existing databases declare it.
  void MakeQuantityDecimal() {
    // PostgreSQL changes the column type in place. SQLite cannot alter a column's type, so the
    // embedded table is dropped and made again, without the unique index on (num, name, place).
    if (OnPostgres()) {
      Exec("ALTER TABLE tab_total ALTER COLUMN quantity TYPE numeric(18,8)");
      return;
    }
    Exec("DROP TABLE tab_total");
    Exec(
        "CREATE TABLE tab_total (num varchar(255), name varchar(255), brand varchar(255), unit varchar(255), "
        "specs varchar(255), quantity numeric(18,8), time varchar(30), place varchar(100))");
    // A database that had the column so from the start: a new connection.
    rs.Close();
    // The result set is closed and the client reconnects, so the new connection sees the decimal
    // column as if the database had always had it.
    Connect();
  }
  // IF EXISTS lets this run on a table that never had the index.
  void DropUniqueIndex() { Exec("DROP INDEX IF EXISTS ux_tab_total_num_name_place"); }
  // Each stock row becomes "num=quantity", cast to integer so a decimal column prints as a whole
  // number. Sorting by num and then quantity keeps the list stable when a product has duplicate
  // rows: P2's 3 comes before its 8.
  QStringList Stock() {
    return Column(
        "SELECT num || '=' || cast(cast(quantity as integer) as varchar(20)) FROM tab_total "
        "ORDER BY num, quantity");
  }
  // The stock figure the search read becomes the line's figure before booking. It is -1 when that
  // stock text was refused as not whole.
  static IssueLine Issue(const StockRow& row, qint64 quantity) {
    return IssueLine{row.num,
                     row.name,
                     row.brand,
                     row.model,
                     row.unitOfMeasure,
                     quantity,
                     row.quantity.value_or(-1),
                     QStringLiteral("北京"),
                     QStringLiteral("项目"),
                     QString()};
  }
  // A line with the flag true and no stock figure. The lines for existing rows in this file pass
  // false together with the figure that was read.
  static ReceiptLine New(const QString& num, qint64 quantity, const QString& name = QStringLiteral("垫片")) {
    return {num, name, "B", "M", "个", quantity, "北京", true, std::nullopt};
  }
};

// Stock is read as whole numbers from a numeric(18,8) column. P1 starts at 12, the issue of 3
// leaves 9, and a receipt of 5 brings it to 14.
TEST_P(SharedDatabaseTest, DecimalStockColumnIsIssuedReceivedAndComparedAsWholeNumbers) {
  MakeQuantityDecimal();
  Seed("P1", "螺丝", "12");
  Seed("P2", "螺母", "12.5");

  const StockSearchResult found = SearchStock(rs, QString(), false, QStringLiteral("北京"));
  ASSERT_TRUE(found.ok) << found.error.toStdString();
  ASSERT_EQ(found.rows.size(), 2u);
  EXPECT_EQ(found.rows[0].stockText, QStringLiteral("12.00000000"));
  EXPECT_EQ(found.rows[0].quantity, 12);
  // Only P1 can be booked; P2's 12.5 has no whole-number reading.
  EXPECT_EQ(found.rows[1].quantity, std::nullopt) << "a real fraction is refused by product";

  ASSERT_TRUE(BookIssue(*conn, {Issue(found.rows[0], 3)}, Stamp()).Booked());

  QString error;
  const auto products = FindReceiptProducts(*conn, QStringLiteral("螺丝"), QStringLiteral("北京"), &error);
  ASSERT_TRUE(products && products->size() == 1) << error.toStdString();
  const StockProduct& p = products->front();
  // The receipt draft gets the typed "5" and the stock text read after the issue, so it starts
  // from 9, not 12.
  const DraftCheck draft = CheckReceiptDraft(
      {p.num, p.name, p.brand, p.model, p.unitOfMeasure, QStringLiteral("5"), p.quantity, "北京", false}, {});
  ASSERT_EQ(draft.refusal, DraftRefusal::None) << p.quantity.toStdString();
  const ReceiptOutcome received = BookReceipt(*conn, {draft.line}, Stamp());
  ASSERT_TRUE(received.Booked()) << received.error.toStdString();
  EXPECT_EQ(Column("SELECT cast(quantity as integer) FROM tab_total WHERE num = 'P1'"), QStringList{"14"});

  // 14 is not below a minimum of 14: only a real shortfall is low.
  EXPECT_FALSE(BelowMinimum(QStringLiteral("14.00000000"), 14));
  // The comparison is made on the whole number read from the text: 14 against a minimum of 14 is
  // not low, 13 is.
  EXPECT_TRUE(BelowMinimum(QStringLiteral("13.00000000"), 14));
}

// With the unique index gone, P1 has two rows of 5 and P2 has rows of 8 and 3. Every row is
// refused for both an issue and a receipt, and the refusal names the product.
TEST_P(SharedDatabaseTest, SeveralStockRowsOfOneProductAreRefusedByName) {
  // An older client made the copies; none of them is "the" stock.
  DropUniqueIndex();
  Seed("P1", "螺丝", "5");
  Seed("P1", "螺丝", "5");
  Seed("P2", "螺母", "8");
  Seed("P2", "螺母", "3");
  const StockSearchResult found = SearchStock(rs, QStringLiteral("螺"), false, QStringLiteral("北京"));
  ASSERT_EQ(found.rows.size(), 4u);
  for (const StockRow& row : found.rows) {
    SCOPED_TRACE(row.num.toStdString() + "=" + row.stockText.toStdString());
    const IssueOutcome issued = BookIssue(*conn, {Issue(row, 1)}, Stamp());
    EXPECT_EQ(issued.kind, IssueOutcome::Kind::DuplicateStock);
    EXPECT_EQ(issued.num, row.num);
    EXPECT_EQ(issued.name, row.name);
    const ReceiptLine line{row.num, row.name, "B", "M", "个", 1, "北京", false, row.quantity};
    EXPECT_EQ(BookReceipt(*conn, {line}, Stamp()).kind, ReceiptOutcome::Kind::DuplicateStock);
  }
  // Stock is unchanged, and neither ledger table got a row.
  EXPECT_EQ(Stock(), (QStringList{"P1=5", "P1=5", "P2=3", "P2=8"}));
  EXPECT_EQ(Column("SELECT count(*) FROM chu_ku"), QStringList{"0"});
  EXPECT_EQ(Column("SELECT count(*) FROM ru_ku"), QStringList{"0"});
}

// The connection hides affected-row counts. An issue that cannot confirm its stock update fails at
// the Stock step with its own message, instead of being reported as a conflict with another
// client.
TEST_P(SharedDatabaseTest, AServerThatReportsNoRowCountIsToldNotTakenForAConflict) {
  Seed("P1", "螺丝", "10");
  const StockSearchResult found = SearchStock(rs, QString(), false, QStringLiteral("北京"));
  conn->SimulateUnreportedRowCounts(true);
  const IssueOutcome issued = BookIssue(*conn, {Issue(found.rows.at(0), 3)}, Stamp());
  EXPECT_EQ(issued.kind, IssueOutcome::Kind::Failed);
  EXPECT_EQ(issued.step, IssueOutcome::Step::Stock);
  EXPECT_EQ(issued.error, QStringLiteral("数据库没有报告改动的库存行数"));
  const ReceiptLine line{"P1", "螺丝", "B", "M", "个", 1, "北京", false, 10};
  EXPECT_EQ(BookReceipt(*conn, {line}, Stamp()).kind, ReceiptOutcome::Kind::StatementFailed);
  // Nothing was written: stock stays 10 and chu_ku is empty.
  EXPECT_EQ(Stock(), QStringList{"P1=10"});
  EXPECT_EQ(Column("SELECT count(*) FROM chu_ku"), QStringList{"0"});

  // The dialect that needs it asks for the counts on every connection.
  EXPECT_EQ(Dialect::For(Dialect::Kind::SqlServer).SessionStatements(), QStringList{"SET NOCOUNT OFF"});
}

// The name a\b must be matched literally. A search for it returns P1 only, not "ab", so the
// backslash acts as no escape.
TEST_P(SharedDatabaseTest, ABackslashInANameIsFoundByEverySearch) {
  Seed("P1", "a\\b", "4");
  Seed("P2", "ab", "4");
  const StockSearchResult found = SearchStock(rs, QStringLiteral("a\\b"), false, QStringLiteral("北京"));
  ASSERT_EQ(found.rows.size(), 1u);
  EXPECT_EQ(found.rows[0].num, QStringLiteral("P1"));
  EXPECT_EQ(NameSuggestions(rs, QStringLiteral("\\"), false, QStringLiteral("北京")), QStringList{"a\\b"});
  // Name suggestions find it both within one storeroom and, with true and no place, across all
  // storerooms.
  EXPECT_EQ(NameSuggestions(rs, QStringLiteral("\\"), true, QString()), QStringList{"a\\b"});
  QString error;
  const auto products = FindReceiptProducts(*conn, QStringLiteral("a\\b"), QStringLiteral("北京"), &error);
  ASSERT_TRUE(products) << error.toStdString();
  ASSERT_EQ(products->size(), 1u);
  EXPECT_EQ(products->front().num, QStringLiteral("P1"));
  // Wildcards keep their old meaning.
  EXPECT_EQ(SearchStock(rs, QStringLiteral("a_b"), false, QStringLiteral("北京")).rows.size(), 1u);
}

// Four clients each book a new product with the same num. The pass runs once with the unique index
// and once without, and each pass uses its own num on emptied tables.
TEST_P(SharedDatabaseTest, FourClientsDeclaringTheSameNewProductGiveOneStockRowWithAndWithoutTheIndex) {
  for (const bool withIndex : {true, false}) {
    SCOPED_TRACE(withIndex ? "with the unique index" : "without the unique index");
    Exec("DELETE FROM tab_total");
    Exec("DELETE FROM ru_ku");
    if (withIndex)
      Exec("CREATE UNIQUE INDEX IF NOT EXISTS ux_tab_total_num_name_place ON tab_total (num, name, place)");
    else
      DropUniqueIndex();
    const QString num = withIndex ? QStringLiteral("N1") : QStringLiteral("N2");
    // Atomic, because the callback runs on several threads at once. Each outcome increments
    // exactly one counter.
    std::atomic<int> booked = 0, refused = 0, other = 0;
    {
      // Every client that found the product missing waits for the others to
      // find it missing too, before it inserts.
      Rendezvous check(QStringLiteral("select * from tab_total where num = ?"), 4, std::chrono::milliseconds(400));
      // The Rendezvous holds each client at the existence check until all four have run it, or
      // until 400 ms pass. It lives only in this block.
      OnClients(ws.Config(), 4, [&](DbConnection& db, int i) {
        const ReceiptOutcome o = BookReceipt(db, {New(num, i + 1)}, Stamp());
        (o.Booked() ? booked : o.kind == ReceiptOutcome::Kind::AlreadyInStock ? refused : other)++;
      });
    }
    // Exactly one receipt books the product. The other three are told AlreadyInStock, and one
    // stock row and one ru_ku row remain.
    EXPECT_EQ(booked, 1);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(Column("SELECT count(*) FROM tab_total WHERE num = '" + num + "'"), QStringList{"1"});
    EXPECT_EQ(Column("SELECT count(*) FROM ru_ku"), QStringList{"1"});
  }
}

// One client issues P1 then P2 and the other issues P2 then P1.
TEST_P(SharedDatabaseTest, TwoClientsBookingTheSameRowsInOppositeOrderBothGetThrough) {
  Seed("P1", "螺丝", "100");
  Seed("P2", "螺母", "100");
  const StockSearchResult found = SearchStock(rs, QString(), false, QStringLiteral("北京"));
  ASSERT_EQ(found.rows.size(), 2u);
  const std::vector<IssueLine> forward = {Issue(found.rows[0], 1), Issue(found.rows[1], 2)};
  const std::vector<IssueLine> backward = {forward[1], forward[0]};
  std::vector<IssueOutcome> outcomes(2);
  {
    // Each client holds its first stock row and waits for the other to hold
    // one too: in list order, a deadlock the server breaks by failing one.
    Rendezvous firstRow(QStringLiteral("update tab_total"), 2, std::chrono::milliseconds(500));
    // Each client holds its first updated row until the other holds one too, or until 500 ms pass.
    OnClients(ws.Config(), 2, [&](DbConnection& db, int i) {
      outcomes[size_t(i)] = BookIssue(db, i == 0 ? forward : backward, Stamp());
    });
  }
  // In lock order the second waits for the first, then finds the figures it
  // searched changed: told as such, not as a deadlock.
  const int booked = outcomes[0].Booked() + outcomes[1].Booked();
  EXPECT_EQ(booked, 1);
  for (const IssueOutcome& o : outcomes)
    if (!o.Booked()) {
      EXPECT_EQ(o.kind, IssueOutcome::Kind::Conflict) << o.error.toStdString();
    }
  // The single booked issue writes one chu_ku row per line, two in all.
  EXPECT_EQ(Column("SELECT count(*) FROM chu_ku"), QStringList{"2"});
}

// Instantiates every TEST_P above on the embedded database and on PostgreSQL.
JXC_ON_BOTH_ENGINES(SharedDatabaseTest);

}  // namespace
}  // namespace jxc::test

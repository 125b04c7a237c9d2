// Documents over the bookings, reversals and returns, on the embedded
// database and on PostgreSQL: numbers, the tie between a document line and its
// ledger row, the states the document page lists, the refusals and their
// messages, the rights, a database without the document tables, and the
// statements older clients send against the upgraded schema.
#include <QDateTime>

#include "core/db_engines.h"
#include "core/text_rules.h"
#include "ledger/documents/documents.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/receipt/receipt_booking.h"
#include "ledger/reports/ledger_query.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

// The minutes and seconds are fixed, so every booking made with it carries 14:07:09 on the chosen
// March day (or at the given hour), and the expected ledger times and document numbers below
// follow from the day alone.
BookingStamp StampOn(int day, int hour = 14) {
  return BookingClock::StampFor(QDateTime(QDate(2024, 3, day), QTime(hour, 7, 9)), false);
}

// The model is "M-" plus the product number and the unit of measure is 把, matching the stock rows
// seeded for P1 and P2. Lines with no project given fall under 国贸大厦.
IssueLine Out(const QString& num, const QString& name, qint64 quantity, qint64 stockBefore,
              const QString& project = QStringLiteral("国贸大厦")) {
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
  l.remark = QStringLiteral("北京");
  return l;
}

// Positional fields in declaration order. The flag is false here with a stock figure given,
// whereas the test that starts from an empty stock table passes true with no stock figure.
ReceiptLine In(const QString& num, const QString& name, qint64 quantity, qint64 stockBefore) {
  return {num,
          name,
          QStringLiteral("世达"),
          QStringLiteral("M-") + num,
          QStringLiteral("把"),
          quantity,
          QStringLiteral("北京"),
          false,
          stockBefore};
}

class DocumentsTest : public EngineTest {
 protected:
  // Seeds P1 with 25 and P2 with 10 in 北京, plus a second P1 row of 7 in 宁波. The same product in
  // two storerooms lets the storeroom filters and per-place stock checks tell them apart.
  void SetUp() override {
    EngineTest::SetUp();
    // The engine is not available for this run, or the base setup failed; connecting would only
    // add noise.
    if (IsSkipped() || HasFailure()) return;
    Exec(
        QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
                       "('P1','螺丝刀','世达','M-P1','把',25,'2024-01-02 08:00:00','北京'),"
                       "('P2','扳手','世达','M-P2','把',10,'2024-01-02 08:00:00','北京'),"
                       "('P1','螺丝刀','世达','M-P1','把',7,'2024-01-02 08:00:00','宁波')"));
    // Connects after the seed rows are in, so the connection starts from them.
    Connect();
  }

  // Yields -1 when the product has no row in that storeroom. For example, Stock("P1") is 25 and
  // Stock("P1", "宁波") is 7 right after SetUp.
  int Stock(const QString& num, const QString& place = QStringLiteral("北京")) {
    return Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = '%1' AND place = '%2'").arg(num, place))
        .value(0, QStringLiteral("-1"))
        .toInt();
  }
  // Each row reads as num/quantity/time/project. Ordering by quantity after time and num keeps
  // same-time rows stable, e.g. P1/-3 before P1/-2.
  QStringList IssueLedger() {
    return Column(
        QStringLiteral("SELECT num||'/'||quantity||'/'||time||'/'||log FROM chu_ku ORDER BY time, num, quantity"));
  }
  // A stock-out of 5 x P1 and 3 x P2 on 5 March, by "wangfang".
  QString IssueFive() {
    // The stock figures are read live, so on fresh data the lines carry 25 and 10 and leave P1 at
    // 20 and P2 at 7.
    const IssueOutcome o = BookIssue(*conn, {Out("P1", "螺丝刀", 5, Stock("P1")), Out("P2", "扳手", 3, Stock("P2"))},
                                     StampOn(5), QStringLiteral("wangfang"));
    EXPECT_TRUE(o.Booked()) << o.error.toStdString();
    return o.documentNumber;
  }
  // Each ledger row with the document line tied to it: a line's content (the
  // document's time, place and project with the line's product and signed
  // quantity) is found as a ledger row as often as lines carry it.
  int UntiedLines() {
    // Lines of issues and returns, and of reversals whose referenced document is an issue, must
    // each find a chu_ku row. Red-ink and return lines match there by their negative quantity.
    const QString issue = QStringLiteral(
        "SELECT count(*) FROM danju_mx l JOIN danju d ON d.doc_no = l.doc_no "
        "WHERE (d.kind IN ('CK','TK') OR (d.kind = 'HC' AND EXISTS (SELECT 1 FROM danju o WHERE o.doc_no = d.ref_no "
        "AND o.kind = 'CK'))) AND NOT EXISTS (SELECT 1 FROM chu_ku c WHERE c.num = l.num AND c.name = l.name AND "
        "c.brand = l.brand AND c.unit = l.unit AND c.specs = l.specs AND c.quantity = l.quantity AND c.time = d.time "
        "AND c.place = d.place AND c.log = l.project)");
    // The receipt side is the same check against ru_ku. Receipt ledger rows have no project
    // column, so the project is not compared.
    const QString receipt = QStringLiteral(
        "SELECT count(*) FROM danju_mx l JOIN danju d ON d.doc_no = l.doc_no "
        "WHERE (d.kind = 'RK' OR (d.kind = 'HC' AND EXISTS (SELECT 1 FROM danju o WHERE o.doc_no = d.ref_no "
        "AND o.kind = 'RK'))) AND NOT EXISTS (SELECT 1 FROM ru_ku r WHERE r.num = l.num AND r.name = l.name AND "
        "r.brand = l.brand AND r.unit = l.unit AND r.specs = l.specs AND r.quantity = l.quantity AND r.time = d.time "
        "AND r.place = d.place)");
    // Zero from both counts means every document line has its ledger row.
    return Column(issue).value(0).toInt() + Column(receipt).value(0).toInt();
  }
  // The number filter matches parts of numbers (the "0305" case below), so the listing is scanned
  // for the exact number. A missing document fails the test and returns an empty summary.
  DocumentSummary Summary(const QString& number) {
    DocumentQuery q;
    q.number = number;
    const DocumentListing listing = SearchDocuments(*conn, q);
    EXPECT_EQ(listing.status, DocumentStatus::Ok) << listing.error.toStdString();
    for (const DocumentSummary& s : listing.rows)
      if (s.number == number) return s;
    ADD_FAILURE() << "no document " << number.toStdString();
    return {};
  }
};

TEST_P(DocumentsTest, EveryBookingIsOneNumberedDocumentTiedToItsLedgerRows) {
  const IssueOutcome first = BookIssue(*conn, {Out("P1", "螺丝刀", 5, 25), Out("P2", "扳手", 3, 10, "机场T3")},
                                       StampOn(5), QStringLiteral("wangfang"));
  ASSERT_TRUE(first.Booked()) << first.error.toStdString();
  // The first issue of a kind on a day gets serial 0001, written with four digits.
  EXPECT_EQ(first.documentNumber, "CK20240305-0001");
  // Booked at 9 o'clock, earlier on the clock than the first, yet it takes 0002: the serial
  // follows the order of booking.
  EXPECT_EQ(BookIssue(*conn, {Out("P1", "螺丝刀", 1, 20)}, StampOn(5, 9)).documentNumber, "CK20240305-0002");
  // Numbers run per kind and per day of the stamp.
  const ReceiptOutcome receipt = BookReceipt(*conn, {In("P2", "扳手", 4, 7)}, StampOn(5), QStringLiteral("liming"));
  ASSERT_TRUE(receipt.Booked()) << receipt.error.toStdString();
  // Receipts keep their own series, so the RK number on the same day starts again at 0001.
  EXPECT_EQ(receipt.documentNumber, "RK20240305-0001");
  // A new stamp day restarts the issue series at 0001.
  EXPECT_EQ(BookIssue(*conn, {Out("P1", "螺丝刀", 1, 19)}, StampOn(6)).documentNumber, "CK20240306-0001");

  const DocumentRead read = ReadDocument(*conn, first.documentNumber);
  ASSERT_EQ(read.status, DocumentStatus::Ok) << read.error.toStdString();
  const DocumentHeader& h = read.document.header;
  EXPECT_EQ(h.kind, doc::kIssue);
  EXPECT_EQ(h.time, "2024-03-05 14:07:09");
  EXPECT_EQ(h.place, "北京");
  EXPECT_EQ(h.account, "wangfang");
  EXPECT_EQ(h.project, "国贸大厦、机场T3");  // the lines' projects, each once
  // Line numbers start at 1 in the order given. The two trailing fields are zero on a fresh issue.
  EXPECT_EQ(read.document.lines,
            (std::vector<DocumentLine>{{1, "P1", "螺丝刀", "世达", "M-P1", "把", 5, "国贸大厦", 0, 0},
                                       {2, "P2", "扳手", "世达", "M-P2", "把", 3, "机场T3", 0, 0}}));
  EXPECT_EQ(UntiedLines(), 0);
  // The first issue has two lines and the three later bookings one each: 2 + 1 + 1 + 1 = 5
  // document lines.
  EXPECT_EQ(Column("SELECT count(*) FROM danju_mx"), QStringList{"5"});

  // The issue sheet again, from the stored document.
  EXPECT_EQ(IssueSheetRows(read.document),
            (QList<QStringList>{{"1", "P1", "螺丝刀", "世达", "M-P1", "把", "5", "", "国贸大厦", ""},
                                {"2", "P2", "扳手", "世达", "M-P2", "把", "3", "", "机场T3", ""}}));
  // Month, day and time parts are written without leading zeros.
  EXPECT_EQ(DocumentTimeText(h), "2024年3月5日14时7分9秒");
}

TEST_P(DocumentsTest, TheListFiltersAndShowsCountsTotalsAndStates) {
  const QString a = IssueFive();
  ASSERT_TRUE(BookReceipt(*conn, {In("P1", "螺丝刀", 4, Stock("P1"))}, StampOn(6), "liming").Booked());
  const IssueOutcome b = BookIssue(*conn, {Out("P2", "扳手", 2, Stock("P2"), "机场T3")}, StampOn(7), "chenjing");
  ASSERT_TRUE(b.Booked());
  ASSERT_TRUE(ReturnGoods(*conn, a, {{1, 2}}, StampOn(8), "wangfang").Booked());

  struct Case {
    const char* what;
    DocumentQuery query;
    QStringList numbers;  // newest first
  };
  // Arguments follow the query's field order: from, to, kind, place, project, account, number.
  const auto filter = [](const char* from, const char* to, const QString& kind, const char* place, const char* project,
                         const char* account,
                         const char* number) { return DocumentQuery{from, to, kind, place, project, account, number}; };
  // The TK booked at 14:07 on the 8th falls outside a range ending "2024-03-08". "T3" finds the
  // 机场T3 project by part of its name. 宁波 has no documents, so the list is empty there.
  const Case cases[] = {
      {"all", {}, {"TK20240308-0001", "CK20240307-0001", "RK20240306-0001", "CK20240305-0001"}},
      {"date range", filter("2024-03-06", "2024-03-08", "", "", "", "", ""), {"CK20240307-0001", "RK20240306-0001"}},
      {"kind", filter("", "", doc::kIssue, "", "", "", ""), {"CK20240307-0001", "CK20240305-0001"}},
      {"project", filter("", "", "", "", "T3", "", ""), {"CK20240307-0001"}},
      {"operator", filter("", "", "", "", "", "liming", ""), {"RK20240306-0001"}},
      {"number", filter("", "", "", "", "", "", "0305"), {"CK20240305-0001"}},
      {"storeroom", filter("", "", "", "宁波", "", "", ""), {}},
  };
  for (const Case& c : cases) {
    const DocumentListing listing = SearchDocuments(*conn, c.query);
    ASSERT_EQ(listing.status, DocumentStatus::Ok) << c.what << ": " << listing.error.toStdString();
    QStringList numbers;
    for (const DocumentSummary& s : listing.rows) numbers << s.number;
    EXPECT_EQ(numbers, c.numbers) << c.what;
  }
  const DocumentSummary issued = Summary(a);
  EXPECT_EQ(issued.KindName(), "出库单");
  EXPECT_EQ(issued.lineCount, 2);
  // The total is 5 + 3 over both lines. The 2 returned turn the state to partial return.
  EXPECT_EQ(issued.total, 8);
  EXPECT_EQ(issued.returned, 2);
  EXPECT_EQ(issued.StateText(), "部分退库");
  const DocumentSummary back = Summary("TK20240308-0001");
  // A return's total is signed, and refNo points back to the issue it returns.
  EXPECT_EQ(back.total, -2);
  EXPECT_EQ(back.refNo, a);
  EXPECT_EQ(back.KindName(), "退库单");
  EXPECT_EQ(Summary(b.documentNumber).StateText(), "正常");
}

TEST_P(DocumentsTest, AReversalBooksRedInkRowsMovesTheStockBackAndHappensOnce) {
  const QString number = IssueFive();
  // 25 in stock minus the 5 issued.
  ASSERT_EQ(Stock("P1"), 20);
  // A reason of blanks only counts as no reason.
  EXPECT_EQ(ReverseDocument(*conn, number, "  ", StampOn(6), "wangfang").kind, DocumentOutcome::Kind::NoReason);

  const DocumentOutcome o = ReverseDocument(*conn, number, QStringLiteral("项目取消"), StampOn(6), "wangfang");
  ASSERT_TRUE(o.Booked()) << o.message.toStdString();
  // The reversal has its own HC series, numbered by the reversal's day, the 6th.
  EXPECT_EQ(o.number, "HC20240306-0001");
  EXPECT_EQ(Stock("P1"), 25);
  EXPECT_EQ(Stock("P2"), 10);
  // Red-ink rows are negative, stamped with the reversal's time, and keep the original project.
  EXPECT_EQ(IssueLedger(), (QStringList{"P1/5/2024-03-05 14:07:09/国贸大厦", "P2/3/2024-03-05 14:07:09/国贸大厦",
                                        "P1/-5/2024-03-06 14:07:09/国贸大厦", "P2/-3/2024-03-06 14:07:09/国贸大厦"}));
  EXPECT_EQ(UntiedLines(), 0);
  const DocumentRead reversal = ReadDocument(*conn, o.number);
  EXPECT_EQ(reversal.document.header.reason, "项目取消");
  EXPECT_EQ(reversal.document.header.refNo, number);
  // Each reversal line keeps the number of the line it reverses.
  EXPECT_EQ(reversal.document.lines.at(1).refLine, 2);
  EXPECT_EQ(Summary(number).StateText(), "已冲销");
  EXPECT_EQ(Summary(o.number).StateText(), "冲销记录");

  // The project's ledger nets to nothing; the rows show as they are.
  const LedgerListing ledger = ListLedger(*conn, {LedgerBook::Issue, LedgerCriterion::Project, "国贸", {}, {}, "北京"});
  ASSERT_TRUE(ledger.ok);
  EXPECT_EQ(ledger.rowCount, 4);
  EXPECT_EQ(ledger.total, 0);
  // Rows come in time order, so the third is the first red-ink row, and column 7 shows its signed
  // quantity.
  EXPECT_EQ(ledger.rows.at(2).at(7), "-5");

  // Refusals book nothing.
  const QStringList before = IssueLedger();
  struct Refusal {
    QString number;
    DocumentOutcome::Kind kind;
    const char* message;
  };
  // Reversing the original again names the existing reversal, a reversal cannot itself be
  // reversed, and an unknown number is NotFound.
  const Refusal refusals[] = {
      {number, DocumentOutcome::Kind::AlreadyReversed, "该单据已被冲销(冲销单 HC20240306-0001)."},
      {o.number, DocumentOutcome::Kind::NotReversible, "冲销单不能再冲销."},
      {"CK20990101-0001", DocumentOutcome::Kind::NotFound, "单据 CK20990101-0001 不存在."},
  };
  for (const Refusal& r : refusals) {
    const DocumentOutcome again = ReverseDocument(*conn, r.number, QStringLiteral("再来"), StampOn(7), "wangfang");
    EXPECT_EQ(again.kind, r.kind) << r.message;
    EXPECT_EQ(again.message, QString::fromUtf8(r.message));
  }
  // A return against a reversed issue is refused with the reversal's number.
  EXPECT_EQ(ReturnGoods(*conn, number, {{1, 1}}, StampOn(7), "wangfang").message,
            "该单据已被冲销(冲销单 HC20240306-0001),不能退库.");
  // None of the refusals above wrote a ledger row or a document: only the issue and its reversal
  // exist.
  EXPECT_EQ(IssueLedger(), before);
  EXPECT_EQ(Column("SELECT count(*) FROM danju"), QStringList{"2"});
}

TEST_P(DocumentsTest, AReceiptWhoseGoodsArePartlyGoneIsNotReversed) {
  // P2 goes from 10 to 16 and P1 from 25 to 29.
  const ReceiptOutcome receipt = BookReceipt(*conn, {In("P2", "扳手", 6, 10), In("P1", "螺丝刀", 4, 25)}, StampOn(5));
  ASSERT_TRUE(receipt.Booked());
  // Issuing 12 of P2 leaves 4, short of the 6 the reversal would take back.
  ASSERT_TRUE(BookIssue(*conn, {Out("P2", "扳手", 12, 16)}, StampOn(5, 15)).Booked());
  const DocumentOutcome refused = ReverseDocument(*conn, receipt.documentNumber, "错收", StampOn(6), "op");
  EXPECT_EQ(refused.kind, DocumentOutcome::Kind::StockShort);
  EXPECT_EQ(refused.num, "P2");
  EXPECT_TRUE(refused.message.contains("扳手(编号 P2)的库存只有 4")) << refused.message.toStdString();
  // P1 still has 29 though its 4 could have gone back: the reversal takes all of its lines or
  // none.
  EXPECT_EQ(Stock("P1"), 29);
  EXPECT_EQ(Stock("P2"), 4);
  EXPECT_EQ(Column("SELECT count(*) FROM ru_ku"), QStringList{"2"});

  // Once the goods are back in stock it goes through, in the receipt ledger.
  ASSERT_TRUE(BookReceipt(*conn, {In("P2", "扳手", 2, 4)}, StampOn(6, 8)).Booked());
  const DocumentOutcome o = ReverseDocument(*conn, receipt.documentNumber, "错收", StampOn(6), "op");
  ASSERT_TRUE(o.Booked()) << o.message.toStdString();
  // P2 goes 6 - 6 = 0 and P1 goes 29 - 4 = 25.
  EXPECT_EQ(Stock("P2"), 0);
  EXPECT_EQ(Stock("P1"), 25);
  // The red-ink rows of a receipt go to ru_ku as negatives, ordered by number: P1 -4, then P2 -6.
  EXPECT_EQ(Column("SELECT quantity FROM ru_ku WHERE quantity < 0 ORDER BY num"), (QStringList{"-4", "-6"}));
  EXPECT_EQ(Column("SELECT count(*) FROM chu_ku WHERE quantity < 0"), QStringList{"0"});
  EXPECT_EQ(UntiedLines(), 0);
}

TEST_P(DocumentsTest, ReturnsStayWithinWhatWasIssuedAndAReversalTakesTheRest) {
  const QString number = IssueFive();  // P1: 5, P2: 3
  struct Bad {
    std::vector<ReturnQuantity> quantities;
    DocumentOutcome::Kind kind;
    const char* message;
  };
  const Bad bad[] = {
      {{}, DocumentOutcome::Kind::BadQuantity, "请填写退库数量."},
      {{{1, 0}, {2, 0}}, DocumentOutcome::Kind::BadQuantity, "请填写退库数量."},
      {{{1, -1}}, DocumentOutcome::Kind::BadQuantity, "第 1 行的退库数量不正确."},
      {{{1, 1}, {1, 1}}, DocumentOutcome::Kind::BadQuantity, "第 1 行的退库数量不正确."},
      {{{3, 1}}, DocumentOutcome::Kind::BadQuantity, "单据 CK20240305-0001 没有第 3 行."},
      {{{1, 6}}, DocumentOutcome::Kind::OverReturn, "螺丝刀(编号 P1)最多还能退库 5."},
  };
  for (const Bad& b : bad) {
    const DocumentOutcome o = ReturnGoods(*conn, number, b.quantities, StampOn(6), "wangfang");
    EXPECT_EQ(o.kind, b.kind) << b.message;
    EXPECT_EQ(o.message, QString::fromUtf8(b.message));
  }
  // The reason is limited to 255 characters; 256 is refused.
  EXPECT_EQ(ReturnGoods(*conn, number, {{1, 1}}, StampOn(6), "wangfang", QString(256, QChar(u'多'))).message,
            "退库原因不能超过 255 个字.");
  // None of the rejected returns moved stock: P1 is still 25 - 5.
  EXPECT_EQ(Stock("P1"), 20);

  const DocumentOutcome first =
      ReturnGoods(*conn, number, {{1, 2}, {2, 0}}, StampOn(6), "wangfang", QStringLiteral(" 多领了 "));
  ASSERT_TRUE(first.Booked()) << first.message.toStdString();
  EXPECT_EQ(first.number, "TK20240306-0001");
  EXPECT_EQ(ReadDocument(*conn, first.number).document.header.reason, "多领了");
  EXPECT_EQ(Stock("P1"), 22);
  // 5 issued minus 2 returned leaves 3, so 4 is refused, and the message gives what is left.
  EXPECT_EQ(ReturnGoods(*conn, number, {{1, 4}}, StampOn(6), "wangfang").message, "螺丝刀(编号 P1)最多还能退库 3.");
  ASSERT_TRUE(ReturnGoods(*conn, number, {{1, 3}}, StampOn(6), "wangfang").Booked());
  // After 2 + 3 all 5 of P1 are back, and any further return names the product as fully returned.
  EXPECT_EQ(ReturnGoods(*conn, number, {{1, 1}}, StampOn(6), "wangfang").message, "螺丝刀(编号 P1)已全部退库.");
  // Still partial, because P2's 3 have not come back.
  EXPECT_EQ(Summary(number).StateText(), "部分退库");
  EXPECT_EQ(ReverseDocument(*conn, "TK20240306-0001", "不要了", StampOn(7), "wangfang").message, "退库单不能冲销.");

  // The reversal takes only what has not come back: P2's 3.
  const DocumentOutcome reversal = ReverseDocument(*conn, number, "项目取消", StampOn(7), "wangfang");
  ASSERT_TRUE(reversal.Booked()) << reversal.message.toStdString();
  const DocumentRead read = ReadDocument(*conn, reversal.number);
  // P1 is fully returned, so it gets no reversal line; only P2 remains.
  ASSERT_EQ(read.document.lines.size(), 1u);
  EXPECT_EQ(read.document.lines[0].num, "P2");
  EXPECT_EQ(read.document.lines[0].quantity, -3);
  // P1 is back to 25 by returns alone, and P2 to 10 by the reversal.
  EXPECT_EQ(Stock("P1"), 25);
  EXPECT_EQ(Stock("P2"), 10);
  // Both returns of the 6th share a time and sort by quantity, -3 before -2. The reversal row is
  // dated the 7th.
  EXPECT_EQ(IssueLedger(), (QStringList{"P1/5/2024-03-05 14:07:09/国贸大厦", "P2/3/2024-03-05 14:07:09/国贸大厦",
                                        "P1/-3/2024-03-06 14:07:09/国贸大厦", "P1/-2/2024-03-06 14:07:09/国贸大厦",
                                        "P2/-3/2024-03-07 14:07:09/国贸大厦"}));
  EXPECT_EQ(UntiedLines(), 0);

  // Returned in full: nothing is left to reverse.
  const QString whole = BookIssue(*conn, {Out("P2", "扳手", 1, 10)}, StampOn(8)).documentNumber;
  ASSERT_TRUE(ReturnGoods(*conn, whole, {{1, 1}}, StampOn(8), "wangfang").Booked());
  EXPECT_EQ(Summary(whole).StateText(), "已退库");
  const DocumentOutcome none = ReverseDocument(*conn, whole, "项目取消", StampOn(8), "wangfang");
  EXPECT_EQ(none.kind, DocumentOutcome::Kind::NothingLeft);
  EXPECT_EQ(none.message, "该单据已全部退库,没有可冲销的数量.");
}

TEST_P(DocumentsTest, TheWorkspaceChecksTheRightsAndTheStoreroom) {
  const QString issue = IssueFive();
  const QString receipt = BookReceipt(*conn, {In("P2", "扳手", 1, 7)}, StampOn(5)).documentNumber;
  ASSERT_FALSE(receipt.isEmpty());
  // Each case signs in with this id and storeroom and either reverses or returns against the issue
  // or the receipt.
  struct Case {
    int id;
    const char* storeroom;
    bool reverseIssue;  // else the receipt
    bool isReturn;
    const char* refusal;  // "" when it goes through
  };
  // The cases run in order on the same data. The two that go through come last, so every refusal
  // sees the documents untouched.
  const Case cases[] = {
      {1, "总库房", true, false, "当前登陆ID为超级管理员,不能冲销出库单."},
      {1, "总库房", true, true, "当前登陆ID为超级管理员,不能办理退库."},
      {2, "北京", false, false, "当前登陆ID没有入库权限,不能冲销入库单."},
      {4, "宁波", true, false, "只能冲销本库房的单据."},
      {4, "宁波", true, true, "只能对本库房的出库单办理退库."},
      {3, "北京", true, true, ""},
      {1, "总库房", false, false, ""},  // receipts of every storeroom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.isReturn ? " return" : " reversal"));
    // The third argument is the account the workspace books under.
    std::unique_ptr<Workspace> me = ws.SignIn(c.id, QString::fromUtf8(c.storeroom), QStringLiteral("u%1").arg(c.id));
    const QString number = c.reverseIssue ? issue : receipt;
    // Read before each attempt, so a refusal can be checked to leave P2's stock where it was.
    const int stock = Stock("P2");
    const DocumentOutcome o = c.isReturn ? me->ReturnGoods(number, {{2, 1}}, StampOn(6))
                                         : me->ReverseDocument(number, QStringLiteral("原因"), StampOn(6));
    if (*c.refusal) {
      EXPECT_EQ(o.kind, DocumentOutcome::Kind::NotPermitted);
      EXPECT_EQ(o.message, QString::fromUtf8(c.refusal));
      EXPECT_EQ(Stock("P2"), stock);
      // A refused reversal leaves the document without a reversal mark.
      EXPECT_EQ(me->ReadDocument(number).document.header.reversedBy, QString());
    } else {
      EXPECT_TRUE(o.Booked()) << o.message.toStdString();
      // The booked document carries the signed-in account, u<id>, not the fixture's.
      EXPECT_EQ(ReadDocument(*conn, o.number).document.header.account, QStringLiteral("u%1").arg(c.id));
    }
  }
  // An operator lists his own storeroom's documents only.
  DocumentQuery everywhere;
  // 宁波 holds none of these documents, so its operator's unfiltered search is empty.
  EXPECT_EQ(ws.SignIn(4, "宁波")->SearchDocuments(everywhere).rows.size(), 0);
  // Four documents across storerooms: the issue, the receipt, the return from the passing return
  // case and the reversal from the passing reversal case.
  EXPECT_EQ(ws.SignIn(1, "总库房")->SearchDocuments(everywhere).rows.size(), 4);
  // Nor does he read another storeroom's document by its number.
  const DocumentRead foreign = ws.SignIn(4, "宁波")->ReadDocument(issue);
  // Another storeroom's document reads as not found, with no lines, rather than as a refusal.
  EXPECT_EQ(foreign.status, DocumentStatus::NotFound);
  EXPECT_TRUE(foreign.document.lines.empty());
  EXPECT_EQ(ws.SignIn(3, "北京")->ReadDocument(issue).status, DocumentStatus::Ok);
  EXPECT_EQ(ws.SignIn(1, "总库房")->ReadDocument(issue).document.lines.size(), 2u);
  EXPECT_EQ(ws.SignIn(3, "北京")->BookIssue({Out("P1", "螺丝刀", 1, Stock("P1"))}, StampOn(9)).documentNumber,
            "CK20240309-0001");
  // Signed in without an account name, the booking is recorded under "op".
  EXPECT_EQ(ReadDocument(*conn, "CK20240309-0001").document.header.account, "op");
}

TEST_P(DocumentsTest, WithoutTheDocumentTablesBookingsGoOnAndTheServicesSaySo) {
  // Dropped behind the open connection's back, before it asked: a server
  // database the upgrade script has not reached (the embedded file gets the
  // tables whenever it is opened).
  Exec("DROP TABLE danju_mx");
  Exec("DROP TABLE danju");
  // Only statements sent from here on are recorded.
  StatementRecorder recorder;
  const IssueOutcome issue = BookIssue(*conn, {Out("P1", "螺丝刀", 5, 25)}, StampOn(5));
  ASSERT_TRUE(issue.Booked()) << issue.error.toStdString();
  // The booking goes through but yields an empty document number, since there is no table to
  // number it in.
  EXPECT_EQ(issue.documentNumber, QString());
  const ReceiptOutcome receipt = BookReceipt(*conn, {In("P1", "螺丝刀", 1, 20)}, StampOn(5));
  ASSERT_TRUE(receipt.Booked()) << receipt.error.toStdString();
  // 25 - 5 + 1 = 21: the stock moved as usual.
  EXPECT_EQ(Stock("P1"), 21);

  EXPECT_EQ(SearchDocuments(*conn, {}).status, DocumentStatus::NoDocuments);
  EXPECT_EQ(ReadDocument(*conn, "CK20240305-0001").status, DocumentStatus::NoDocuments);
  const DocumentOutcome o = ReverseDocument(*conn, "CK20240305-0001", "原因", StampOn(6), "op");
  EXPECT_EQ(o.kind, DocumentOutcome::Kind::NoDocuments);
  // The reversal reports the shared no-documents text instead of attempting a booking.
  EXPECT_EQ(o.message, NoDocumentsText());
  EXPECT_EQ(ReturnGoods(*conn, "CK20240305-0001", {{1, 1}}, StampOn(6), "op").kind, DocumentOutcome::Kind::NoDocuments);
  // Only the issue's ledger row exists, so none of the refused services wrote to the ledger.
  EXPECT_EQ(Column("SELECT count(*) FROM chu_ku"), QStringList{"1"});
  // Asked once on the connection; the failed probe is its trace.
  EXPECT_EQ(recorder.failed, QStringList{"select doc_no from danju where 1 = 0"});
  // After the failed probe, the later calls ask no further, so one probe serves the whole
  // connection.
  EXPECT_EQ(recorder.StartingWith("select doc_no from danju").size(), 1);
}

// What an older client sends (literal SQL, values quoted in the text, read by
// column name) against the upgraded schema holding documents and red-ink rows.
TEST_P(DocumentsTest, AnOlderClientsPlainStatementsStillWork) {
  const QString number = IssueFive();
  // P1 is then 20 + 2 = 22 in stock.
  ASSERT_TRUE(ReturnGoods(*conn, number, {{1, 2}}, StampOn(6), "wangfang").Booked());
  // The quantity is written as a literal: 17 is 22 less the 5 this statement's ledger row issues.
  // Values are quoted as text throughout.
  const QStringList older = {
      // stock-out confirmation: update, insert
      "update tab_total set quantity='17'  where num ='P1' and name = '螺丝刀' and place = '北京'",
      "INSERT INTO chu_ku (num,name,brand,unit,specs,quantity,time,place,log) VALUES ('P1','螺丝刀','世达','M-P1','把',"
      "'5','2024-03-07 10:00:00','北京','国贸大厦')",
      // stock-in confirmation: new product, stock product, ledger
      "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES ('P9','钳子','世达','X1','把','4',"
      "'2024-03-07 10:00:00','北京')",
      "update tab_total set quantity='12',time='2024-03-07 10:00:00'  where num ='P2' and name = '扳手'and place = "
      "'北京'",
      "INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES ('P2','扳手','世达','M-P2','把','5',"
      "'2024-03-07 10:00:00','北京')",
  };
  for (const QString& sql : older)
    EXPECT_TRUE(rs.OpenStatement(sql)) << sql.toStdString() << rs.LastError().toStdString();
  // P1 is the literal 17, and P2 is 7 + 5 = 12 by the older receipt.
  EXPECT_EQ(Stock("P1"), 17);
  EXPECT_EQ(Stock("P2"), 12);

  // The ledger queries, read by column name and totalled as they do.
  struct Query {
    const char* sql;
    int rows;
    int total;
  };
  // 螺丝 in 北京: 5 issued, -2 returned and 5 by the older client, 3 rows netting 8; adding P2's 3
  // gives 4 rows and 11. The return row keeps 国贸大厦, so the project query finds the same 4. Only
  // the -2 return falls between "2024-03-06" and "2024-03-07", the older row at 10:00 on the 7th
  // being past that bound.
  const Query queries[] = {
      {"select * from chu_ku where name like '%螺丝%' and place = '北京'", 3, 8},
      {"select * from chu_ku where num like '%P%' and place = '北京'", 4, 11},
      {"select * from chu_ku where log like '%国贸%' and place = '北京'", 4, 11},
      {"select * from chu_ku where time>= '2024-03-06' and time<='2024-03-07' and place ='北京'", 1, -2},
      {"select * from ru_ku where name like '%扳%' and place = '北京'", 1, 5},
      {"select * from ru_ku where num like '%P2%' and place = '北京'", 1, 5},
      {"select * from ru_ku where time>= '2024-03-07' and time<='2024-03-08' and place ='北京'", 1, 5},
  };
  for (const Query& q : queries) {
    ASSERT_TRUE(rs.OpenStatement(QString::fromUtf8(q.sql))) << q.sql;
    EXPECT_EQ(rs.RecordCount(), q.rows) << q.sql;
    int total = 0;
    // Walks rows one by one, reading by column name and summing each quantity as text, as an older
    // client would.
    for (int n = 1; n <= rs.RecordCount(); ++n) {
      QString quantity, time;
      EXPECT_TRUE(rs.ReadText("quantity", quantity));
      EXPECT_TRUE(rs.ReadText("time", time));
      total += TextToInt(quantity);
      rs.MoveNext();
    }
    EXPECT_EQ(total, q.total) << q.sql;
  }
  // Their rows have no document and stay valid; the documents still tie.
  EXPECT_EQ(UntiedLines(), 0);
  // The rows written without documents do not disturb the issue's state: still partial return.
  EXPECT_EQ(Summary(number).StateText(), "部分退库");
}

// After any mix of bookings, reversals and returns every stock row is its
// receipts minus its issues (red-ink rows included).
TEST_P(DocumentsTest, StockIsReceiptsMinusIssuesAfterAnyMix) {
  // An empty stock table, so the first receipt creates both products.
  Exec("DELETE FROM tab_total");
  ASSERT_TRUE(BookReceipt(*conn,
                          {{"A", "甲", "B", "M", "个", 30, "北京", true, std::nullopt},
                           {"B", "乙", "B", "M", "个", 20, "北京", true, std::nullopt}},
                          StampOn(1))
                  .Booked());
  // A: 30 - 8 + 4 - 6 = 20 after the next two bookings.
  const QString out1 = BookIssue(*conn, {Out("A", "甲", 8, 30), Out("B", "乙", 5, 20)}, StampOn(2)).documentNumber;
  const QString in2 = BookReceipt(*conn, {In("A", "甲", 4, 22)}, StampOn(2)).documentNumber;
  const QString out2 = BookIssue(*conn, {Out("A", "甲", 6, 26)}, StampOn(3)).documentNumber;
  // A gains 3 (23) and B gets all 5 back (20).
  ASSERT_TRUE(ReturnGoods(*conn, out1, {{1, 3}, {2, 5}}, StampOn(3), "op").Booked());
  // Takes only A's remaining 5 (28), since B's line is fully returned.
  ASSERT_TRUE(ReverseDocument(*conn, out1, "重开", StampOn(4), "op").Booked());
  // A loses the 4 received (24), and the last return adds 1, giving the expected 25.
  ASSERT_TRUE(ReverseDocument(*conn, in2, "错收", StampOn(4), "op").Booked());
  ASSERT_TRUE(ReturnGoods(*conn, out2, {{1, 1}}, StampOn(4), "op").Booked());
  // Lists every stock row whose quantity differs from its summed receipts minus its summed issues
  // for the same number, name and place. A product with no rows on one side counts 0 there.
  const QStringList mismatched =
      Column(QStringLiteral("SELECT t.num FROM tab_total t WHERE t.quantity <> "
                            "(SELECT coalesce(sum(r.quantity), 0) FROM ru_ku r WHERE r.num = t.num AND r.name = t.name "
                            "AND r.place = t.place) - "
                            "(SELECT coalesce(sum(c.quantity), 0) FROM chu_ku c WHERE c.num = t.num AND c.name = "
                            "t.name AND c.place = t.place)"));
  EXPECT_EQ(mismatched, QStringList());
  EXPECT_EQ(Column("SELECT num||'='||quantity FROM tab_total ORDER BY num"), (QStringList{"A=25", "B=20"}));
  EXPECT_EQ(UntiedLines(), 0);
}

// A ledger column some existing server databases declare as decimal: the
// red-ink rows read back negative and the totals net them.
TEST_P(DocumentsTest, NegativeQuantitiesInADecimalLedgerColumnAreListedAndNetted) {
  if (OnPostgres()) {
    // On PostgreSQL the column's type changes in place. The embedded table is dropped and rebuilt
    // with a decimal quantity.
    Exec("ALTER TABLE chu_ku ALTER COLUMN quantity TYPE numeric(18,2)");
  } else {
    Exec("DROP TABLE chu_ku");
    Exec(
        "CREATE TABLE chu_ku (num TEXT, name TEXT, brand TEXT, unit TEXT, specs TEXT, quantity NUMERIC(18,2), "
        "time TEXT, place TEXT, log TEXT)");
  }
  // Closes and reconnects so the connection works against the altered table.
  rs.Close();
  Connect();
  const QString number = IssueFive();
  ASSERT_TRUE(ReturnGoods(*conn, number, {{1, 2}}, StampOn(6), "op").Booked());
  const LedgerListing ledger =
      ListLedger(*conn, {LedgerBook::Issue, LedgerCriterion::ProductName, "螺丝", {}, {}, "北京"});
  ASSERT_TRUE(ledger.ok) << ledger.error.toStdString();
  // 5 issued less 2 returned nets to 3.
  EXPECT_EQ(ledger.total, 3);
  ASSERT_EQ(ledger.rowCount, 2);
  // Read through TextToInt, so the decimal column's text form need not be exactly "-2".
  EXPECT_EQ(TextToInt(ledger.rows.at(1).at(7)), -2) << ledger.rows.at(1).at(7).toStdString();
}

// Runs every DocumentsTest case on both engines.
JXC_ON_BOTH_ENGINES(DocumentsTest);

}  // namespace
}  // namespace jxc::test

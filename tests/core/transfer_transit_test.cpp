// Transfers that travel, on the embedded database and on PostgreSQL: the
// dispatch leaves the goods in transit, the target receives all or part,
// the source takes back the rest, with exact stocks, ledger rows, documents
// and states; the refusals; a transfer booked in one step reads closed; two
// clients at once never book more than is in transit; who sees the transfer
// in the listing and who may receive or take it back. After every step the
// ledgers balance: per storeroom stock = receipts - issues, and over all
// storerooms stock + transit = receipts - issues outside transfers.
#include <QDateTime>
#include <atomic>

#include "core/concurrent_clients.h"
#include "core/db_engines.h"
#include "ledger/documents/documents.h"
#include "ledger/reports/reports.h"
#include "ledger/transfer/transfers.h"
#include "ledger/workspace.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

// The dispatch stamp. Document numbers take its date, so the first transfer of a test is numbered
// DB20240305-0001.
const BookingStamp& Stamp() {
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

// The stamp for receipts and take-backs, a day after the dispatch. Their numbers read 20240306,
// and their ledger rows can be picked out by comparing the time text with '2024-03-06'. The
// dispatch rows at '2024-03-05 …' compare lower and drop out.
const BookingStamp& Later() {
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 6), QTime(9, 30, 0)), false);
  return stamp;
}

// Builds one transfer line for product num. The name, brand, model and unit follow the seeded
// rows. The last argument is the source stock the line is entered against, and each call passes
// the figure the source holds at that moment: Line("P1", 2, 7) follows a first transfer that took
// 北京 from 10 to 7.
TransferLine Line(const QString& num, qint64 quantity, qint64 stockBefore) {
  return {num,
          QStringLiteral("产品") + num,
          QStringLiteral("世达"),
          QStringLiteral("M-") + num,
          QStringLiteral("把"),
          quantity,
          stockBefore};
}

// The two ends of every transfer here.
const QString kBeijing = QStringLiteral("北京");
const QString kShanghai = QStringLiteral("上海");
// A storeroom that holds no stock and takes no part in any transfer, used to show what an outsider
// cannot see or do.
const QString kGuangzhou = QStringLiteral("广州");
using Kind = TransitOutcome::Kind;

// Each test starts from the same seed. 北京 holds 10 of P1 and 5 of P2, 上海 holds 4 of P1, and every
// figure has exactly one matching ru_ku row. Because of this, ExpectBalanced holds before the
// first booking.
class TransferTransitTest : public EngineTest {
 protected:
  // When the engine is skipped or the base setup failed, the method returns before any insert, so
  // nothing runs against a missing database.
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    // Operators 2 to 5, each bound to a storeroom. The tests sign them in later by id.
    Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(2, 'sh2', 'x', '上海', 0), (3, 'bj', 'x', '北京', 0), (4, 'sh', 'x', '上海', 0), (5, 'gz', 'x', '广州', 0)");
    // P1 in both storerooms, P2 only in the source; each figure received once.
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','产品P1','世达','M-P1','把',10,'2024-01-02 08:00:00','北京'),"
        "('P1','产品P1','世达','M-P1','把',4,'2024-01-02 08:00:00','上海'),"
        "('P2','产品P2','世达','M-P2','把',5,'2024-01-02 08:00:00','北京')");
    // These receipt rows mirror tab_total one for one. Without them, the per-storeroom check
    // (stock = receipts − issues) would fail from the start.
    Exec(
        "INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','产品P1','世达','M-P1','把',10,'2024-01-02 08:00:00','北京'),"
        "('P1','产品P1','世达','M-P1','把',4,'2024-01-02 08:00:00','上海'),"
        "('P2','产品P2','世达','M-P2','把',5,'2024-01-02 08:00:00','北京')");
    // Opens the connection the tests use, after the seed is in place.
    Connect();
  }

  // The stored figure; minus the number of rows when there is not exactly one.
  qint64 Stock(const QString& num, const QString& place) {
    const QStringList q =
        Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = '%1' AND place = '%2'").arg(num, place));
    // 0 rows reads as 0, which is how a product a storeroom never held reads (上海 P2 after the
    // dispatch). A duplicated row reads as −2 and so fails any expected stock.
    return q.size() == 1 ? q.first().toLongLong() : -q.size();
  }

  // The common dispatch: 3 of P1 (of 10) and all 5 of P2 from 北京 to 上海, leaving 8 in transit. It
  // uses EXPECT rather than ASSERT because gtest's ASSERT needs a function returning void.
  QString Dispatch() {
    const TransferOutcome o =
        BookTransfer(*conn, kBeijing, kShanghai, {Line("P1", 3, 10), Line("P2", 5, 5)}, Stamp(), QStringLiteral("bj"));
    EXPECT_TRUE(o.Booked()) << o.message.toStdString();
    return o.number;
  }

  // A snapshot of stocks, ledger and document counts, and each transit line's received/taken-back
  // figures. It is compared before and after a refused call to show that the refusal wrote
  // nothing.
  QStringList Everything() {
    return Column("SELECT num || '@' || place || '=' || quantity FROM tab_total ORDER BY num, place") +
           Column("SELECT 'out ' || count(*) FROM chu_ku") + Column("SELECT 'in ' || count(*) FROM ru_ku") +
           Column("SELECT 'doc ' || count(*) FROM danju") +
           Column("SELECT 'zt ' || line_no || ':' || received || '/' || taken_back FROM diaobo_zt ORDER BY line_no");
  }

  // The ledgers balance for every product: per storeroom the stock is what
  // was received less what was issued (every row, red ink and transfers
  // included); over all storerooms the stock and what is in transit are what
  // was received less what was issued, leaving out the transfers' rows
  // (dispatch and take-back issue rows, receipt rows of a 签收 or of a
  // transfer booked in one step).
  void ExpectBalanced() {
    // Per storeroom, every row counts, including the negative issue rows a take-back writes.
    EXPECT_EQ(Column("SELECT t.num || '@' || t.place || '=' || t.quantity FROM tab_total t ORDER BY t.num, t.place"),
              Column("SELECT t.num || '@' || t.place || '=' || ("
                     "(SELECT coalesce(sum(r.quantity), 0) FROM ru_ku r WHERE r.num = t.num AND r.place = t.place) - "
                     "(SELECT coalesce(sum(c.quantity), 0) FROM chu_ku c WHERE c.num = t.num AND c.place = t.place))"
                     " FROM tab_total t ORDER BY t.num, t.place"));
    // Every product was received at seeding, so this list covers them all.
    const QStringList products = Column("SELECT DISTINCT num FROM ru_ku ORDER BY num");
    for (const QString& num : products) {
      SCOPED_TRACE(num.toStdString());
      const qint64 stock =
          Column(QStringLiteral("SELECT coalesce(sum(quantity), 0) FROM tab_total WHERE num = '%1'").arg(num))
              .value(0)
              .toLongLong();
      // What is still travelling, per product. Each transit line is tied to its product through
      // the dispatch document's line with the same number.
      const qint64 transit =
          Column(QStringLiteral("SELECT coalesce(sum(z.sent - z.received - z.taken_back), 0) FROM diaobo_zt z "
                                "JOIN danju_mx x ON x.doc_no = z.doc_no AND x.line_no = z.line_no WHERE x.num = '%1'")
                     .arg(num))
              .value(0)
              .toLongLong();
      // Receipts that come from outside, found by excluding transfer receipts. A ru_ku row is
      // excluded when a DR document at that storeroom, or a DB document whose line project is
      // '调拨至' plus that storeroom, has the same time, product and quantity.
      const qint64 received =
          Column(QStringLiteral("SELECT coalesce(sum(r.quantity), 0) FROM ru_ku r WHERE r.num = '%1' AND NOT EXISTS "
                                "(SELECT 1 FROM danju d JOIN danju_mx x ON x.doc_no = d.doc_no WHERE d.time = r.time "
                                "AND x.num = r.num AND x.quantity = r.quantity AND ((d.kind = 'DR' AND d.place = "
                                "r.place) OR (d.kind = 'DB' AND x.project = '调拨至' || r.place)))")
                     .arg(num))
              .value(0)
              .toLongLong();
      // Leaves out every issue logged '调拨至…'. That covers the dispatch rows and the red-ink
      // take-back rows, which carry the same log.
      const qint64 issued = Column(QStringLiteral("SELECT coalesce(sum(quantity), 0) FROM chu_ku WHERE num = '%1' AND "
                                                  "log NOT LIKE '调拨至%'")
                                       .arg(num))
                                .value(0)
                                .toLongLong();
      // For example, just after the dispatch, P1 has stock 7 + 4 = 11 and transit 3, against
      // receipts 10 + 4 = 14 and issues 0. Both sides are 14.
      EXPECT_EQ(stock + transit, received - issued);
    }
  }

  // Returns a pointer into listing.rows. The pointer is only good while that listing is unchanged,
  // which is why the tests look the number up again after each new SearchDocuments.
  const DocumentSummary* Listed(const DocumentListing& listing, const QString& number) {
    for (const DocumentSummary& s : listing.rows)
      if (s.number == number) return &s;
    return nullptr;
  }
};

// The full two-step path: dispatch, partial receipt, take-back of the rest. After each step the
// test checks stocks, ledger rows, the documents, the state text and the balance.
TEST_P(TransferTransitTest, DispatchReceivePartTakeBackTheRestThenClosed) {
  const QString number = Dispatch();
  EXPECT_EQ(number, QStringLiteral("DB20240305-0001"));
  // Gone from the source, in nobody's stock yet.
  EXPECT_EQ(Stock("P1", kBeijing), 7);
  EXPECT_EQ(Stock("P2", kBeijing), 0);
  EXPECT_EQ(Stock("P1", kShanghai), 4);
  EXPECT_EQ(Stock("P2", kShanghai), 0);  // no row
  EXPECT_EQ(Column("SELECT num || '|' || quantity || '|' || place || '|' || log FROM chu_ku ORDER BY num"),
            (QStringList{"P1|3|北京|调拨至上海", "P2|5|北京|调拨至上海"}));
  // A dispatch writes issue rows only. No receipt exists until the target signs for the goods.
  EXPECT_EQ(Column("SELECT count(*) FROM ru_ku WHERE time > '2024-03'"), QStringList{"0"});
  ExpectBalanced();

  TransferState st = ReadTransfer(*conn, number);
  ASSERT_EQ(st.status, TransferState::Status::Ok) << st.error.toStdString();
  EXPECT_TRUE(st.twoStep);
  EXPECT_EQ(st.source, kBeijing);
  EXPECT_EQ(st.target, kShanghai);
  EXPECT_EQ(st.account, QStringLiteral("bj"));
  ASSERT_EQ(st.lines.size(), 2u);
  EXPECT_EQ(st.lines[0].lineNo, 1);
  EXPECT_EQ(st.lines[0].num, QStringLiteral("P1"));
  EXPECT_EQ(st.lines[1].unitOfMeasure, QStringLiteral("把"));
  EXPECT_EQ(st.lines[1].sent, 5);
  // 3 of P1 plus 5 of P2.
  EXPECT_EQ(st.InTransit(), 8);
  EXPECT_FALSE(st.Closed());
  // Only the target has a transfer waiting to be received.
  EXPECT_EQ(PendingTransferCount(*conn, kShanghai, nullptr), 1);
  EXPECT_EQ(PendingTransferCount(*conn, kBeijing, nullptr), 0);
  DocumentListing listing = SearchDocuments(*conn, {});
  ASSERT_NE(Listed(listing, number), nullptr);
  EXPECT_EQ(Listed(listing, number)->transit, 8);
  EXPECT_EQ(Listed(listing, number)->StateText(), QStringLiteral("在途"));

  // 签收 of all of P2 and part of P1: into the target, as a stock-in writes it.
  const TransitOutcome received = ReceiveTransfer(*conn, number, {{1, 2}, {2, 5}}, Later(), QStringLiteral("sh"));
  ASSERT_TRUE(received.Booked()) << received.message.toStdString();
  EXPECT_EQ(received.number, QStringLiteral("DR20240306-0001"));
  // 4 + 2. P2 gets a new 上海 row of 5.
  EXPECT_EQ(Stock("P1", kShanghai), 6);
  EXPECT_EQ(Stock("P2", kShanghai), 5);
  EXPECT_EQ(Column("SELECT num || '|' || brand || '|' || unit || '|' || specs || '|' || quantity || '|' || time || "
                   "'|' || place FROM ru_ku WHERE time > '2024-03' ORDER BY num"),
            (QStringList{"P1|世达|M-P1|把|2|2024-03-06 09:30:00|上海", "P2|世达|M-P2|把|5|2024-03-06 09:30:00|上海"}));
  const Document dr = ReadDocument(*conn, received.number).document;
  EXPECT_EQ(dr.header.kind, doc::kTransferReceipt);
  EXPECT_EQ(dr.header.place, kShanghai);
  EXPECT_EQ(dr.header.project, QStringLiteral("调拨自北京"));
  EXPECT_EQ(dr.header.refNo, number);
  ASSERT_EQ(dr.lines.size(), 2u);
  EXPECT_EQ(dr.lines[0].quantity, 2);
  EXPECT_EQ(dr.lines[1].refLine, 2);
  EXPECT_EQ(DocumentKindName(dr.header.kind), QStringLiteral("调拨签收单"));
  ExpectBalanced();
  st = ReadTransfer(*conn, number);
  EXPECT_EQ(st.lines[0].received, 2);
  // 3 sent − 2 received leaves 1 P1 travelling. P2 is done.
  EXPECT_EQ(st.InTransit(), 1);
  listing = SearchDocuments(*conn, {});
  EXPECT_EQ(Listed(listing, number)->transit, 1);
  EXPECT_EQ(Listed(listing, number)->StateText(), QStringLiteral("部分签收"));

  // More than is in transit, either way: nothing written.
  const QStringList before = Everything();
  // Asking for 2 when 1 remains is refused, and the message gives the most that can still be
  // received.
  const TransitOutcome over = ReceiveTransfer(*conn, number, {{1, 2}}, Later(), QStringLiteral("sh"));
  EXPECT_EQ(over.kind, Kind::OverTransit);
  EXPECT_EQ(over.message, QStringLiteral("产品P1(编号 P1)在途只有 1,最多还能签收 1."));
  const TransitOutcome overBack = TakeBackTransfer(*conn, number, {{2, 1}}, Later(), QStringLiteral("bj"));
  EXPECT_EQ(overBack.kind, Kind::OverTransit);
  EXPECT_EQ(overBack.message, QStringLiteral("产品P2(编号 P2)已没有在途的数量."));
  EXPECT_EQ(Everything(), before);

  // 退回 of the rest: red ink in the source under the transfer's log.
  const TransitOutcome back = TakeBackTransfer(*conn, number, {{1, 1}}, Later(), QStringLiteral("bj"));
  ASSERT_TRUE(back.Booked()) << back.message.toStdString();
  EXPECT_EQ(back.number, QStringLiteral("DT20240306-0001"));
  EXPECT_EQ(Stock("P1", kBeijing), 8);
  EXPECT_EQ(Column("SELECT quantity || '|' || place || '|' || log FROM chu_ku WHERE time > '2024-03-06'"),
            QStringList{"-1|北京|调拨至上海"});
  const Document dt = ReadDocument(*conn, back.number).document;
  EXPECT_EQ(dt.header.kind, doc::kTransferTakeBack);
  EXPECT_EQ(dt.header.place, kBeijing);
  EXPECT_EQ(dt.header.refNo, number);
  ASSERT_EQ(dt.lines.size(), 1u);
  EXPECT_EQ(dt.lines[0].quantity, -1);
  EXPECT_EQ(dt.lines[0].refLine, 1);
  ExpectBalanced();

  st = ReadTransfer(*conn, number);
  // P1 is settled by 2 received and 1 taken back, and P2 by 5 received, so nothing remains in
  // transit.
  EXPECT_TRUE(st.Closed());
  EXPECT_EQ(st.lines[0].takenBack, 1);
  EXPECT_EQ(PendingTransferCount(*conn, kShanghai, nullptr), 0);
  listing = SearchDocuments(*conn, {});
  EXPECT_EQ(Listed(listing, number)->transit, 0);
  EXPECT_EQ(Listed(listing, number)->StateText(), QStringLiteral("已签收"));
  // Once nothing is in transit, the refusal is NothingInTransit rather than OverTransit.
  const TransitOutcome closed = ReceiveTransfer(*conn, number, {{1, 1}}, Later(), QStringLiteral("sh"));
  EXPECT_EQ(closed.kind, Kind::NothingInTransit);
  EXPECT_EQ(closed.message, QStringLiteral("调拨单 %1 已没有在途的货物.").arg(number));

  // Neither document is reversed or returned; the stock card names them.
  for (const QString& n : {received.number, back.number}) {
    EXPECT_EQ(ReverseDocument(*conn, n, QStringLiteral("错了"), Later(), "sh").kind,
              DocumentOutcome::Kind::NotReversible);
    EXPECT_EQ(ReturnGoods(*conn, n, {{1, 1}}, Later(), "sh").kind, DocumentOutcome::Kind::NotAnIssue);
  }
  StockCardQuery card;
  card.num = QStringLiteral("P1");
  card.name = QStringLiteral("产品P1");
  card.from = QStringLiteral("2024-03-01");
  card.to = QStringLiteral("2024-04-01");
  QStringList rows;
  // P1's stock card for March, read in both storerooms. The summaries name the transfer's three
  // documents.
  for (const QString& place : {kBeijing, kShanghai}) {
    card.place = place;
    for (const StockCardRow& r : ReadStockCard(*conn, card).rows)
      rows << place + QLatin1Char('|') + r.documentNo + QLatin1Char('|') + r.summary;
  }
  EXPECT_EQ(rows, (QStringList{"北京|DB20240305-0001|调拨在途(至上海)", "北京|DT20240306-0001|调拨退回",
                               "上海|DR20240306-0001|调拨签收"}));
  // Goods moved between storerooms: neither received nor consumed.
  ReportQuery report;
  report.from = QStringLiteral("2024-03-01");
  report.to = QStringLiteral("2024-04-01");
  // Both reports come back empty over March, although ru_ku and chu_ku have March rows: transfer
  // rows count neither as receipts nor as issues.
  for (const ReportKind kind : {ReportKind::ReceiptsByMonth, ReportKind::IssuesByMonthProduct}) {
    report.kind = kind;
    const ReportResult r = RunReport(*conn, report);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.rows.isEmpty()) << r.rows.value(0).join('|').toStdString();
  }
}

// Refused receipts, one per case. After each one the snapshot must be unchanged.
TEST_P(TransferTransitTest, QuantitiesAndDocumentsThatCannotTravelAreRefused) {
  const QString number = Dispatch();
  const QStringList before = Everything();
  struct Case {
    const char* what;
    QString number;
    std::vector<TransitQuantity> quantities;
    Kind kind;
    QString message;
  };
  const Case cases[] = {
      {"nothing", number, {{1, 0}}, Kind::BadQuantity, "请填写签收数量."},
      {"negative", number, {{1, -1}}, Kind::BadQuantity, "第 1 行的签收数量必须是大于 0 的整数."},
      {"a line twice", number, {{1, 1}, {1, 1}}, Kind::BadQuantity, "第 1 行的签收数量必须是大于 0 的整数."},
      {"unknown line", number, {{3, 1}}, Kind::BadQuantity, "调拨单 DB20240305-0001 没有第 3 行."},
      {"more than sent", number, {{2, 6}}, Kind::OverTransit, "产品P2(编号 P2)在途只有 5,最多还能签收 5."},
      {"no such document", "DB20240305-0009", {{1, 1}}, Kind::NotFound, "单据 DB20240305-0009 不存在."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TransitOutcome o = ReceiveTransfer(*conn, c.number, c.quantities, Later(), "sh");
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(Everything(), before);
  }
  // A stock-out is no transfer.
  Exec(
      "INSERT INTO danju (doc_no, kind, serial, time, place, project, account, ref_no, reason, reversed_by) VALUES "
      "('CK20240305-0001', 'CK', 1, '2024-03-05 10:00:00', '北京', '项目', 'bj', '', '', NULL)");
  EXPECT_EQ(TakeBackTransfer(*conn, "CK20240305-0001", {{1, 1}}, Later(), "bj").kind, Kind::NotATransfer);
  EXPECT_EQ(ReadTransfer(*conn, "CK20240305-0001").status, TransferState::Status::NotATransfer);
}

// With no transit table, a transfer books in one step: 上海 P1 goes straight from 4 to 7. Once the
// table exists, the earlier transfer reads closed and the next one travels.
TEST_P(TransferTransitTest, OneStepTransfersReadClosedAndTheNextOneTravels) {
  // Booked while the database had no transit table (dropped behind the
  // connection's back before it asked), then the upgrade ran.
  Exec("DROP TABLE diaobo_zt");
  const TransferOutcome once = BookTransfer(*conn, kBeijing, kShanghai, {Line("P1", 3, 10)}, Stamp(), "bj");
  ASSERT_TRUE(once.Booked()) << once.message.toStdString();
  EXPECT_EQ(Stock("P1", kShanghai), 7);
  // While the table is missing, the transfer cannot be read as travelling.
  EXPECT_EQ(ReadTransfer(*conn, once.number).status, TransferState::Status::NoTransit);
  Exec(
      "CREATE TABLE diaobo_zt (doc_no varchar(20) NOT NULL, line_no integer NOT NULL, source varchar(100) NOT NULL, "
      "target varchar(100) NOT NULL, sent integer NOT NULL, received integer NOT NULL DEFAULT 0, "
      "taken_back integer NOT NULL DEFAULT 0)");
  // Opens a new connection now that the table exists again.
  Connect();

  // The table exists but has no rows for this number, so the transfer reads as one-step and
  // already closed.
  const TransferState st = ReadTransfer(*conn, once.number);
  ASSERT_EQ(st.status, TransferState::Status::Ok) << st.error.toStdString();
  EXPECT_FALSE(st.twoStep);
  EXPECT_TRUE(st.Closed());
  EXPECT_EQ(ReceiveTransfer(*conn, once.number, {{1, 1}}, Later(), "sh").kind, Kind::NothingInTransit);
  const DocumentListing listing = SearchDocuments(*conn, {});
  ASSERT_EQ(listing.rows.size(), 1);
  // −1 marks a transfer with no transit rows. Its state stays Normal rather than a transit state.
  EXPECT_EQ(listing.rows[0].transit, -1);
  EXPECT_EQ(listing.rows[0].state, DocumentState::Normal);

  // This one travels: 北京 goes from 7 to 5 while 上海 stays at 7.
  const TransferOutcome travelling = BookTransfer(*conn, kBeijing, kShanghai, {Line("P1", 2, 7)}, Stamp(), "bj");
  ASSERT_TRUE(travelling.Booked()) << travelling.message.toStdString();
  EXPECT_EQ(Stock("P1", kBeijing), 5);
  EXPECT_EQ(Stock("P1", kShanghai), 7);
  EXPECT_TRUE(ReadTransfer(*conn, travelling.number).twoStep);
  ExpectBalanced();
}

// Two clients race over the same transit lines. In round 0 both receive everything. In round 1 one
// receives and the other takes back everything. Either way exactly one books and the other is
// refused.
TEST_P(TransferTransitTest, TwoClientsAtOnceNeverBookMoreThanIsInTransit) {
  const QString number = Dispatch();
  // Two receivers of everything, then a receiver and a sender taking back
  // everything of a second transfer: both read the transfer at the same
  // moment, one books, the other finds nothing left.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The second transfer needs new stock. Setting 北京 P1 from 7 back to 10 is matched by a receipt
    // row of 3, so the balance still holds.
    const QString n = round == 0 ? number : [&] {
      Exec("UPDATE tab_total SET quantity = 10 WHERE num = 'P1' AND place = '北京'");
      Exec(
          "INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES "
          "('P1','产品P1','世达','M-P1','把',3,'2024-01-03 08:00:00','北京')");
      const TransferOutcome o = BookTransfer(*conn, kBeijing, kShanghai, {Line("P1", 3, 10)}, Stamp(), "bj");
      EXPECT_TRUE(o.Booked()) << o.message.toStdString();
      return o.number;
    }();
    std::atomic<int> booked = 0, refused = 0;
    {
      // Both clients are held at the statement beginning with this text until each has read the
      // transit lines. Neither can see the other's booking before deciding.
      Rendezvous meet(QStringLiteral("select line_no, sent"), 2, std::chrono::milliseconds(300));
      OnClients(ws.Config(), 2, [&](DbConnection& db, int client) {
        const std::vector<TransitQuantity> all =
            round == 0 ? std::vector<TransitQuantity>{{1, 3}, {2, 5}} : std::vector<TransitQuantity>{{1, 3}};
        // In round 1, client 1 is the source taking back while client 0 receives.
        const TransitOutcome o = round == 1 && client == 1 ? TakeBackTransfer(db, n, all, Later(), "bj")
                                                           : ReceiveTransfer(db, n, all, Later(), "sh");
        if (o.Booked()) ++booked;
        // Depending on how far the winner got, the loser sees either a shortfall or nothing left.
        if (o.kind == Kind::OverTransit || o.kind == Kind::NothingInTransit) ++refused;
      });
    }
    EXPECT_EQ(booked, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(ReadTransfer(*conn, n).Closed());
    ExpectBalanced();
  }
  // One DR from round 0, plus one DR or DT from round 1, whichever client won.
  EXPECT_EQ(Column("SELECT count(*) FROM danju WHERE kind IN ('DR', 'DT')"), QStringList{"2"});
}

// Visibility and rights: the target and source see the transfer from their own side, an outsider
// sees nothing, and missing rights are refused before any statement.
TEST_P(TransferTransitTest, TheTargetSeesItsTransfersAndReceivesThemOthersDoNot) {
  const QString number = Dispatch();
  DocumentQuery typed;
  typed.number = number;
  // The target's operator finds it, in the listing and by its number.
  auto sh = ws.SignIn(4, kShanghai, "sh");
  const DocumentListing seen = sh->SearchDocuments(typed);
  ASSERT_EQ(seen.rows.size(), 1);
  EXPECT_EQ(seen.rows[0].transit, 8);
  EXPECT_EQ(sh->ReadDocument(number).status, DocumentStatus::Ok);
  EXPECT_EQ(sh->ReadTransfer(number).status, TransferState::Status::Ok);
  EXPECT_EQ(sh->PendingTransfers(nullptr), 1);
  DocumentQuery outgoing;
  outgoing.direction = DocumentDirection::Outgoing;
  // Direction is relative to the operator's storeroom. For 上海 the transfer is incoming only, and
  // for 北京 outgoing only.
  EXPECT_TRUE(sh->SearchDocuments(outgoing).rows.isEmpty());
  DocumentQuery incoming;
  incoming.direction = DocumentDirection::Incoming;
  EXPECT_EQ(sh->SearchDocuments(incoming).rows.size(), 1);
  auto bj = ws.SignIn(3, kBeijing, "bj");
  EXPECT_EQ(bj->SearchDocuments(outgoing).rows.size(), 1);
  EXPECT_TRUE(bj->SearchDocuments(incoming).rows.isEmpty());
  // A third storeroom's operator does not.
  auto gz = ws.SignIn(5, kGuangzhou, "gz");
  // The outsider cannot find the transfer even by its exact number. Reads come back NotFound
  // rather than as a refusal.
  EXPECT_TRUE(gz->SearchDocuments(typed).rows.isEmpty());
  EXPECT_EQ(gz->ReadDocument(number).status, DocumentStatus::NotFound);
  EXPECT_EQ(gz->ReadTransfer(number).status, TransferState::Status::NotFound);
  EXPECT_EQ(gz->PendingTransfers(nullptr), 0);

  const TransferState st = sh->ReadTransfer(number);
  // Each end may do only its own step: 北京 cannot receive and 上海 cannot take back.
  EXPECT_EQ(bj->ReceiveRefusal(st), QStringLiteral("只能签收调入本库房的调拨."));
  EXPECT_EQ(sh->TakeBackRefusal(st), QStringLiteral("只能退回本库房调出的调拨."));
  EXPECT_EQ(gz->ReceiveTransfer(number, {{1, 1}}, Later()).kind, Kind::NotPermitted);
  EXPECT_EQ(sh->TakeBackTransfer(number, {{1, 1}}, Later()).message, QStringLiteral("只能退回本库房调出的调拨."));
  {
    // Without the right at all: refused before any statement.
    StatementRecorder recorder;
    auto noStockIn = ws.SignIn(2, kShanghai, "sh2");
    // An operator of 北京 whose rights lack issuing. A take-back writes an issue row.
    Workspace noIssue(ws.Config(), [](const Operator&) {
      Rights r;
      r.mayIssue = false;
      return r;
    });
    noIssue.SetOperator({3, QStringLiteral("bj"), QString(), kBeijing});
    recorder.Clear();
    const TransitOutcome receipt = noStockIn->ReceiveTransfer(number, {{1, 1}}, Later());
    EXPECT_EQ(receipt.kind, Kind::NotPermitted);
    EXPECT_EQ(receipt.message, QStringLiteral("当前登陆ID没有入库权限,不能签收调拨."));
    const TransitOutcome back = noIssue.TakeBackTransfer(number, {{1, 1}}, Later());
    EXPECT_EQ(back.kind, Kind::NotPermitted);
    EXPECT_EQ(back.message, QStringLiteral("当前登陆ID没有出库权限,不能退回调拨."));
    EXPECT_TRUE(recorder.statements.isEmpty()) << recorder.statements.join(" / ").toStdString();
  }
  // The refusals above changed nothing.
  EXPECT_EQ(Stock("P1", kShanghai), 4);

  // The target receives, the source takes back, the super administrator may both.
  const TransitOutcome in = sh->ReceiveTransfer(number, {{1, 1}}, Later());
  ASSERT_TRUE(in.Booked()) << in.message.toStdString();
  // Only this operator's own receipt counts.
  EXPECT_EQ(sh->BookingsMade(), 1);
  EXPECT_TRUE(bj->TakeBackTransfer(number, {{1, 1}}, Later()).Booked());
  auto admin = ws.SignIn(1, QStringLiteral("总库房"), "admin");
  // The administrator's storeroom is neither end, yet the transfer still counts as pending for it.
  EXPECT_EQ(admin->PendingTransfers(nullptr), 1);
  EXPECT_TRUE(admin->ReceiveTransfer(number, {{2, 5}}, Later()).Booked());
  EXPECT_TRUE(admin->TakeBackTransfer(number, {{1, 1}}, Later()).Booked());
  EXPECT_TRUE(sh->ReadTransfer(number).Closed());
  EXPECT_EQ(Stock("P1", kShanghai), 5);
  EXPECT_EQ(Stock("P1", kBeijing), 9);
  ExpectBalanced();
}

// Instantiates every TEST_P above for the engines the macro names.
JXC_ON_BOTH_ENGINES(TransferTransitTest);

}  // namespace
}  // namespace jxc::test

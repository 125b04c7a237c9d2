// Prints every statement text this client can send to SQL Server, as one JSON
// array of {"source", "text"} objects (texts may hold any character, so no
// separator would do), for the T-SQL check of check.mjs beside this file.
//
// Adding a statement is one line in kCatalogue below:
//   - a builder:   {"MyStatement", STATEMENTS(MyStatement(kName, kPlace))},
//     (with every variant whose text differs: both branches of a flag, each
//     engine-specific form with Dialect::Kind::SqlServer);
//   - a text a domain function keeps to itself: run the function instead,
//     {"MyFunction", SENT(MyFunction(db, kName))}: it runs on a SQL Server
//     connection that is never opened, and every statement it would send is
//     taken from the statement observer (the connection refuses each one, so
//     only what the function sends before it gives up is seen).
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cstdio>
#include <functional>
#include <vector>

#include "db/db_access.h"
#include "db/dialect.h"
#include "ledger/accounts/operator_accounts.h"
#include "ledger/accounts/operators.h"
#include "ledger/accounts/projects.h"
#include "ledger/accounts/storerooms.h"
#include "ledger/documents/documents.h"
#include "ledger/issue/issue_statements.h"
#include "ledger/posting/booking_clock.h"
#include "ledger/posting/posting.h"
#include "ledger/receipt/product_codes.h"
#include "ledger/receipt/receipt_statements.h"
#include "ledger/reports/ledger_query.h"
#include "ledger/reports/reports.h"
#include "ledger/reports/stock_check.h"
#include "ledger/reports/stock_overview.h"
#include "ledger/stocktake/stocktake.h"
#include "ledger/transfer/transfers.h"

namespace jxc {
namespace {

using Statements = std::vector<SqlStatement>;

// Fixed sample arguments shared by every entry. Builders called with equal arguments give equal
// texts, which main then keeps only once.
const QString kNum = QStringLiteral("P1");
const QString kName = QStringLiteral("螺丝");
const QString kPlace = QStringLiteral("北京");
const QString kTime = QStringLiteral("2024-03-05 14:07:09");
// Every builder that takes a dialect is given SQL Server, since the catalogue is for the T-SQL
// check only.
constexpr Dialect::Kind kSqlServer = Dialect::Kind::SqlServer;

// One receipt line. stockBefore (none or a number) and newProduct pick the variants of the
// stock-in builders, and each catalogue entry below calls it both ways where the text differs.
ReceiptLine Line(std::optional<qint64> stockBefore, bool newProduct = false) {
  ReceiptLine line;
  line.num = kNum;
  line.name = kName;
  line.brand = QStringLiteral("好牌");
  line.model = QStringLiteral("M3");
  line.unitOfMeasure = QStringLiteral("个");
  line.quantity = 10;
  line.place = kPlace;
  line.newProduct = newProduct;
  line.stockBefore = stockBefore;
  return line;
}

// Two books by four criteria, less the receipt book's project criterion, gives 7 statements.
Statements EveryLedgerQuery() {
  Statements out;
  for (LedgerBook book : {LedgerBook::Issue, LedgerBook::Receipt})
    for (LedgerCriterion c : {LedgerCriterion::ProductName, LedgerCriterion::ProductNumber, LedgerCriterion::Project,
                              LedgerCriterion::TimeRange}) {
      // The receipt ledger has no project column and its page no such criterion.
      if (book == LedgerBook::Receipt && c == LedgerCriterion::Project) continue;
      // The braced fields follow the query struct's order: book, criterion, search text, date
      // from, date to, storeroom.
      out.push_back(LedgerQueryStatement(
          {book, c, kName, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-06"), kPlace}, kSqlServer));
    }
  return out;
}

// A document query with only the storeroom and direction set; every other filter keeps its
// default, so only these two shape the text.
DocumentQuery Toward(const QString& place, DocumentDirection direction) {
  DocumentQuery q;
  q.place = place;
  q.direction = direction;
  return q;
}

// Two lines that differ in model and quantity, so statements that insert several rows at once are
// built with more than one row.
DocumentDraft DocumentDraftForCatalogue() {
  DocumentDraft draft;
  draft.kind = doc::kIssue;
  draft.place = kPlace;
  draft.project = QStringLiteral("国贸");
  draft.account = QStringLiteral("op");
  draft.lines = {{1, kNum, kName, QStringLiteral("好牌"), QStringLiteral("M3"), QStringLiteral("个"), 2,
                  QStringLiteral("国贸"), 0, 0},
                 {2, kNum, kName, QStringLiteral("好牌"), QStringLiteral("M4"), QStringLiteral("个"), 3,
                  QStringLiteral("国贸"), 0, 0}};
  return draft;
}

// Reports: the stock card's statements and every report, of one storeroom
// and of all, with and without the filters.
Statements EveryReport() {
  // Each storeroom gives 4 stock-card statements plus 5 report kinds × 2 filters × 2 document
  // flags = 20 report statements, so 24 per storeroom and 48 in all before main removes
  // duplicates.
  Statements out;
  // QString() stands for all storerooms, next to the one named storeroom.
  for (const QString& place : {kPlace, QString()}) {
    StockCardQuery card{kNum, kName, place, QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01"), true};
    out.push_back(StockCardOpeningStatement(card));
    out.push_back(StockCardMovementsStatement(card, true, kSqlServer));
    out.push_back(StockCardMovementsStatement(card, false, kSqlServer));
    out.push_back(StockCardStockStatement(card));
    for (ReportKind kind : {ReportKind::ConsumptionByProject, ReportKind::IssuesByMonthProject,
                            ReportKind::IssuesByMonthProduct, ReportKind::ReceiptsByMonth, ReportKind::Reorder})
      for (const QString& filter : {QString(), kName})
        for (bool withDocuments : {true, false})
          out.push_back(
              ReportStatement({kind, place, filter, filter, QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01")},
                              kSqlServer, withDocuments));
  }
  return out;
}

// Two stocktake lines whose last two numbers differ in opposite directions (10 and 12, 10 and 7),
// so the posting built from them has lines of both signs.
std::vector<StocktakeLine> StocktakeLinesForCatalogue() {
  return {{1, kNum, kName, QStringLiteral("好牌"), QStringLiteral("M3"), QStringLiteral("个"), 10, 12},
          {2, kNum, kName, QStringLiteral("好牌"), QStringLiteral("M4"), QStringLiteral("个"), 10, 7}};
}

std::vector<PostingLine> PostingLinesForCatalogue() {
  std::vector<PostingLine> lines;
  for (const StocktakeLine& l : StocktakeLinesForCatalogue()) {
    PostingLine p = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, kPlace);
    // qAbs keeps the ledger quantity positive whichever way Difference points: with the two lines
    // above it is 2 and 3 whatever the sign.
    p.ledgerQuantity = qAbs(l.Difference());
    p.log = QStringLiteral("盘点");
    lines.push_back(p);
  }
  return lines;
}

// Two keywords × two storerooms × two statements = 8 statements.
Statements EveryStockOverview() {
  Statements out;
  for (const QString& keyword : {QString(), kName})
    for (const QString& place : {QString(), kPlace}) {
      out.push_back(StockOverviewStatement({keyword, place, false}, kSqlServer));
      out.push_back(StockOverviewWithoutMinimumStatement({keyword, place, false}, kSqlServer));
    }
  return out;
}

// Collects what the function sends on a SQL Server connection that is never opened.
class Collector : public StatementObserver {
 public:
  // Only statements on the one unopened connection are kept, so anything else running in the
  // process cannot mix into an entry.
  explicit Collector(QString connection) : connection_(std::move(connection)) { AddStatementObserver(this); }
  ~Collector() override { RemoveStatementObserver(this); }
  void StatementSent(const QString& connection, const SqlStatement& statement, bool) override {
    if (connection == connection_) sent.push_back(statement);
  }
  Statements sent;

 private:
  QString connection_;
};

// The Collector is registered before run and is removed only after its list has been copied into
// the return value, so every statement the function sends is captured.
Statements Sent(const std::function<void(DbConnection&)>& run) {
  // Value-initialized, with only the backend and the ODBC driver set; the connection is never
  // opened, so no other setting is read for a server.
  AppConfig config{};
  config.backend = QStringLiteral("odbc");
  config.odbcDriver = QStringLiteral("SQL Server");
  DbConnection db(config);
  Collector collector(db.ConnectionName());
  run(db);
  return collector.sent;
}

// Variadic, because builder calls contain commas that would otherwise split the macro arguments;
// the lambda builds its statements only when main calls it.
#define STATEMENTS(...) [] { return Statements{__VA_ARGS__}; }
// The function's own result is discarded; only what it sent on the connection counts.
#define SENT(...) [] { return Sent([](DbConnection& db) { __VA_ARGS__; }); }

// source is printed next to each text as its origin; make is called once, from main.
struct Entry {
  const char* source;
  std::function<Statements()> make;
};

// A function-local static is built on the first call, which is inside main after the
// QCoreApplication exists, so the SENT entries never run before Qt is set up.
const std::vector<Entry>& Catalogue() {
  // The entries are grouped by area. An entry with several builder calls covers each variant whose
  // text differs, and the SENT entries run domain functions whose texts are not built outside
  // them.
  static const std::vector<Entry> kCatalogue = {
      // db
      {"Dialect::ServerBeijingTimeQuery", STATEMENTS(Dialect::For(kSqlServer).ServerBeijingTimeQuery())},
      {"Dialect::SessionStatements",
       [] {
         // Each text goes into a Statements entry through SqlStatement's conversion from QString,
         // so this entry's statements carry a text and no bound values.
         Statements out;
         for (const QString& text : Dialect::For(kSqlServer).SessionStatements()) out.push_back(text);
         return out;
       }},
      {"Dialect::ProbeStatement", STATEMENTS(Dialect::For(kSqlServer).ProbeStatement())},
      {"Dialect::KeyLockStatement", STATEMENTS(Dialect::For(kSqlServer).KeyLockStatement())},
      {"Dialect::StockRowLockStatement", STATEMENTS(Dialect::For(kSqlServer).StockRowLockStatement())},
      // Login, release check, online state, storerooms.
      {"OperatorLookupStatement", STATEMENTS(OperatorLookupStatement(kName))},
      {"ReleasedVersionStatement", STATEMENTS(ReleasedVersionStatement())},
      {"OperatorStateStatement", STATEMENTS(OperatorStateStatement(kName, kOperatorOnline))},
      {"StoreroomListStatement", STATEMENTS(StoreroomListStatement())},
      // Operator management and the rights table.
      {"AccountRightsStatement", STATEMENTS(AccountRightsStatement(3))},
      {"AllRightsStatement", STATEMENTS(AllRightsStatement())},
      {"OperatorListStatement", STATEMENTS(OperatorListStatement())},
      {"HighestOperatorIdStatement", STATEMENTS(HighestOperatorIdStatement())},
      {"OperatorByIdStatement", STATEMENTS(OperatorByIdStatement(3))},
      {"AccountNameStatement", STATEMENTS(AccountNameStatement(kName))},
      {"InsertOperatorStatement", STATEMENTS(InsertOperatorStatement(3, kName, kName, kPlace))},
      {"UpdateOperatorStatement", STATEMENTS(UpdateOperatorStatement(3, kName, kPlace))},
      {"SetPasswordStatement", STATEMENTS(SetPasswordStatement(3, kName))},
      {"DeleteRightStatement", STATEMENTS(DeleteRightStatement(3, QString::fromLatin1(kRightIssue)))},
      {"InsertRightStatement", STATEMENTS(InsertRightStatement(3, QString::fromLatin1(kRightIssue), 1))},
      {"RightsTableMissing", SENT(RightsTableMissing(db))},
      // Stock-out.
      {"stockout::SuggestionStatement", STATEMENTS(stockout::SuggestionStatement(kName, true, kPlace),
                                                   stockout::SuggestionStatement(kName, false, kPlace))},
      {"stockout::StockSearchStatement",
       STATEMENTS(stockout::StockSearchStatement(QString(), false, kPlace),
                  stockout::StockSearchStatement(QString(), true, stockout::kAllStorerooms),
                  stockout::StockSearchStatement(QString(), true, kPlace),
                  stockout::StockSearchStatement(kName, false, kPlace),
                  stockout::StockSearchStatement(kName, true, stockout::kAllStorerooms),
                  stockout::StockSearchStatement(kName, true, kPlace))},
      {"stockout::UpdateStockStatement", STATEMENTS(stockout::UpdateStockStatement(3, kNum, kName, kPlace, 5))},
      {"stockout::StoredStockStatement", STATEMENTS(stockout::StoredStockStatement(kNum, kName, kPlace, kSqlServer))},
      {"stockout::InsertIssueStatement",
       STATEMENTS(stockout::InsertIssueStatement(kNum, kName, QStringLiteral("好牌"), QStringLiteral("M3"),
                                                 QStringLiteral("个"), 2, kTime, kPlace, QStringLiteral("国贸")))},
      {"stockout::ProjectListStatement", STATEMENTS(stockout::ProjectListStatement(kPlace))},
      // Stock-in.
      {"StockInLookupStatement", STATEMENTS(StockInLookupStatement(kName, kPlace))},
      {"NewStockRowStatement", STATEMENTS(NewStockRowStatement(Line(std::nullopt, true), kTime))},
      {"StockUpdateStatement",
       STATEMENTS(StockUpdateStatement(Line(25), 35, kTime), StockUpdateStatement(Line(std::nullopt), 10, kTime))},
      {"ExistingStockStatement", STATEMENTS(ExistingStockStatement(Line(std::nullopt, true)))},
      {"ReceiptLedgerStatement", STATEMENTS(ReceiptLedgerStatement(Line(25), kTime))},
      // Ledger queries, projects.
      {"LedgerQueryStatement", EveryLedgerQuery},
      {"StoreroomProjectsStatement", STATEMENTS(StoreroomProjectsStatement(kPlace))},
      {"AddProjectStatement", STATEMENTS(AddProjectStatement(kName, kPlace))},
      {"DeleteProjectStatement", STATEMENTS(DeleteProjectStatement(kName, kPlace))},
      // Stock overview and minimums.
      {"StockOverviewStatement", EveryStockOverview},
      // The stock check.
      {"StockCheckStatement", STATEMENTS(StockCheckStatement(QString()), StockCheckStatement(kPlace))},
      {"UndocumentedRowsStatement",
       STATEMENTS(UndocumentedRowsStatement(QString(), QStringLiteral("2024-03-01"), kSqlServer),
                  UndocumentedRowsStatement(kPlace, QStringLiteral("2024-03-01"), kSqlServer))},
      {"SetMinimumStatement", STATEMENTS(SetMinimumStatement(kNum, kName, kPlace, 5, kSqlServer),
                                         SetMinimumStatement(kNum, kName, kPlace, std::nullopt, kSqlServer))},
      // Documents.
      {"DocumentsProbeStatement", STATEMENTS(DocumentsProbeStatement())},
      {"LastSerialStatement", STATEMENTS(LastSerialStatement(doc::kIssue, QDate(2024, 3, 5)))},
      {"InsertDocumentStatement",
       STATEMENTS(InsertDocumentStatement(QStringLiteral("CK20240305-0001"), 1, DocumentDraftForCatalogue(), kTime))},
      {"InsertDocumentLinesStatement", STATEMENTS(InsertDocumentLinesStatement(QStringLiteral("CK20240305-0001"),
                                                                               DocumentDraftForCatalogue().lines, 0))},
      {"DocumentHeaderStatement",
       STATEMENTS(DocumentHeaderStatement(QStringLiteral("CK20240305-0001"), kSqlServer, true),
                  DocumentHeaderStatement(QStringLiteral("CK20240305-0001"), kSqlServer, false))},
      {"DocumentLinesStatement", STATEMENTS(DocumentLinesStatement(QStringLiteral("CK20240305-0001")))},
      {"MarkReversedStatement",
       STATEMENTS(MarkReversedStatement(QStringLiteral("CK20240305-0001"), QStringLiteral("HC20240306-0001")))},
      {"AddReturnedStatement", STATEMENTS(AddReturnedStatement(QStringLiteral("CK20240305-0001"), 1, 2))},
      {"DocumentSearchStatement",
       STATEMENTS(DocumentSearchStatement({}, kSqlServer),
                  DocumentSearchStatement({QStringLiteral("2024-03-01"), QStringLiteral("2024-03-06"), doc::kIssue,
                                           kPlace, kName, QStringLiteral("op"), QStringLiteral("CK")},
                                          kSqlServer))},
      {"DocumentSearchStatement (transfers)",
       STATEMENTS(DocumentSearchStatement(Toward(kPlace, DocumentDirection::All), kSqlServer, true),
                  DocumentSearchStatement(Toward(kPlace, DocumentDirection::Incoming), kSqlServer, true),
                  DocumentSearchStatement(Toward(QString(), DocumentDirection::Incoming), kSqlServer, true))},
      // Transfers in transit.
      {"TransitProbeStatement", STATEMENTS(TransitProbeStatement())},
      {"TransitRowsStatement", STATEMENTS(TransitRowsStatement(QStringLiteral("DB20240305-0001")))},
      {"InsertTransitRowsStatement",
       STATEMENTS(InsertTransitRowsStatement(QStringLiteral("DB20240305-0001"), kPlace, QStringLiteral("上海"),
                                             DocumentDraftForCatalogue().lines, 0))},
      {"AddTransitStatement", STATEMENTS(AddTransitStatement(true, QStringLiteral("DB20240305-0001"), 1, 2),
                                         AddTransitStatement(false, QStringLiteral("DB20240305-0001"), 1, 2))},
      {"PendingTransfersStatement", STATEMENTS(PendingTransfersStatement(kPlace), PendingTransfersStatement({}))},
      // Stocktakes.
      {"StocktakeProbeStatement", STATEMENTS(StocktakeProbeStatement())},
      {"StocktakeHeaderStatement",
       STATEMENTS(StocktakeHeaderStatement(QStringLiteral("id = ?"), 1, kSqlServer, true),
                  StocktakeHeaderStatement(QStringLiteral("open_slot = ?"), kPlace, kSqlServer, false))},
      {"StocktakeStockStatement", STATEMENTS(StocktakeStockStatement(kPlace, QString(), kSqlServer),
                                             StocktakeStockStatement(kPlace, kName, kSqlServer))},
      {"InsertStocktakeStatement", STATEMENTS(InsertStocktakeStatement(kPlace, kName, kTime, QStringLiteral("op")))},
      {"InsertStocktakeLinesStatement", STATEMENTS(InsertStocktakeLinesStatement(1, StocktakeLinesForCatalogue(), 0))},
      {"StocktakeLinesStatement", STATEMENTS(StocktakeLinesStatement(1, false), StocktakeLinesStatement(1, true))},
      {"SaveCountStatement", STATEMENTS(SaveCountStatement(1, 2, 5), SaveCountStatement(1, 2, std::nullopt))},
      {"CloseStocktakeStatement", STATEMENTS(CloseStocktakeStatement(1, true, QStringLiteral("PD20240305-0001")),
                                             CloseStocktakeStatement(1, false, QString()))},
      // The many-row path of a posting.
      {"StockWritesStatement",
       STATEMENTS(StockWritesStatement({{kNum, kName, 12, 10}, {kNum, kName, 7, 10}}, 0, kPlace, kSqlServer))},
      {"StoreroomFiguresStatement", STATEMENTS(StoreroomFiguresStatement(kPlace, kSqlServer))},
      {"LedgerRowsStatement",
       STATEMENTS(LedgerRowsStatement(LedgerWrite::Receipt, PostingLinesForCatalogue(), {0, 1}, 0, kTime),
                  LedgerRowsStatement(LedgerWrite::Issue, PostingLinesForCatalogue(), {0, 1}, 0, kTime))},
      // Reports.
      {"ReportStatement", EveryReport},
      {"FindCardProducts", SENT(FindCardProducts(db, kName, kPlace, nullptr))},
      // Texts the domain functions keep to themselves.
      {"SetMinimum", SENT(SetMinimum(db, kNum, kName, kPlace, 5))},
      {"ListStockOverview", SENT(ListStockOverview(db, {kName, kPlace, false}))},
      {"BookingClock::DatabaseNow", SENT(BookingClock::DatabaseNow(db))},
      // Product codes (条码) and the scans.
      {"CodesProbeStatement", STATEMENTS(CodesProbeStatement())},
      {"CodeOwnerStatement", STATEMENTS(CodeOwnerStatement(kNum))},
      {"ProductStockStatement",
       STATEMENTS(ProductStockStatement(kNum, kName, kPlace), ProductStockStatement(kNum, QString(), kPlace),
                  ProductStockStatement(kNum, kName, QString()), ProductStockStatement(kNum, QString(), QString()))},
      {"ListCodesStatement", STATEMENTS(ListCodesStatement(kNum, kName))},
      {"InsertCodeStatement", STATEMENTS(InsertCodeStatement(kNum, kNum, kName))},
      {"DeleteCodeStatement", STATEMENTS(DeleteCodeStatement(kNum, kNum, kName))},
  };
  // The same vector is returned on every call, so entries are built once for the life of the
  // process.
  return kCatalogue;
}

}  // namespace
}  // namespace jxc

int main(int argc, char** argv) {
  // The Qt application object exists before any connection is created, which Qt's SQL module
  // requires in order to load its drivers.
  QCoreApplication app(argc, argv);
  QJsonArray out;
  // Duplicates are detected by exact text, and the first entry that produced a text is the one
  // credited as its source.
  QSet<QString> seen;
  for (const jxc::Entry& entry : jxc::Catalogue()) {
    const jxc::Statements statements = entry.make();
    // An entry that gives nothing stops the run with exit code 1, so, for example, a SENT function
    // that stopped sending anything is reported instead of silently dropped.
    if (statements.empty()) {
      std::fprintf(stderr, "%s gave no statement\n", entry.source);
      return 1;
    }
    for (const jxc::SqlStatement& s : statements) {
      // Different entries or variants can build the same text (the same query for one storeroom
      // and for all, say); each text is printed once.
      if (seen.contains(s.text)) continue;
      seen.insert(s.text);
      out.append(
          QJsonObject{{QStringLiteral("source"), QString::fromUtf8(entry.source)}, {QStringLiteral("text"), s.text}});
    }
  }
  // QJsonDocument::toJson gives UTF-8 bytes, so the non-ASCII sample values stay intact.
  const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Indented);
  // fwrite writes the exact byte count given, so nothing depends on a terminator.
  std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
  return 0;
}

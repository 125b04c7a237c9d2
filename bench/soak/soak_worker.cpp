// One client of the soak run: an operator signed in through the workspace,
// as the windows use it, who books in his own storeroom: stock-outs and
// receipts of shared products (single lines, and two-line bookings of the
// same two products in the order that differs between neighbouring clients),
// new products declared by every client of the storeroom at the same moment,
// transfers to the other storeroom (dispatched, then received by the other
// storeroom's clients or taken back by its own), stocktakes (started, counted, posted or
// voided, continued when another client has one open), and reversals and
// returns of the storeroom's latest documents (so that clients meet on the
// same documents). Every outcome is logged for the checker.
//
//   soak_worker --config INI --client K --bookings M --seed S --log FILE
//               --account NAME
//   soak_worker --config INI --client 0 --bookings 0 --log FILE   (opens the
//               database once, creating the embedded one, and signs nobody in)
//
// The account's password comes from the environment (JXC_SOAK_PASSWORD),
// never from the command line.
//
// The log holds one JSON object a line, one per operation:
//   op       issue, receipt, transfer, transfer-receive, transfer-takeback,
//            reverse, return, stocktake-start, stocktake-count,
//            stocktake-post, stocktake-void
//   id       "c<K>-<i>", the operation's id (stock-outs book it as project)
//   account, place   the operator and his storeroom
//   outcome  "booked"/"done" or the kind of refusal; "deadlock" when the
//            text told was the deadlock message
//   message  what the operator was told (refusals)
//   doc      the document number the booking reported ("" for none)
//   lines    issue, receipt, transfer: [{num, name, brand, model, unit, q,
//            project}] as sent; stocktake-count: [{line, counted}];
//            transfer-receive, transfer-takeback: [{line, num, name, q}]
//   target   transfer: the target storeroom; reverse, return,
//            transfer-receive, transfer-takeback: the document
//   count    stocktake-*: the count's id
//   new      receipt: the product was declared new
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

#include "ledger/workspace.h"

namespace {

using namespace jxc;

struct Stock {
  QString num, name, brand, model, unit;
  std::optional<qint64> quantity;
};

bool Deadlock(const QString& told) { return told.contains(QStringLiteral("死锁")); }

QString IssueKind(IssueOutcome::Kind kind) {
  using K = IssueOutcome::Kind;
  switch (kind) {
    case K::Booked:
      return QStringLiteral("booked");
    case K::Refused:
      return QStringLiteral("refused-range");
    case K::Conflict:
      return QStringLiteral("conflict");
    case K::DuplicateStock:
      return QStringLiteral("duplicate-stock");
    case K::UnreadableStock:
      return QStringLiteral("unreadable-stock");
    case K::Failed:
      return QStringLiteral("failed");
    case K::NotPermitted:
      return QStringLiteral("not-permitted");
  }
  return QStringLiteral("unknown");
}

QString ReceiptKind(ReceiptOutcome::Kind kind) {
  using K = ReceiptOutcome::Kind;
  switch (kind) {
    case K::Booked:
      return QStringLiteral("booked");
    case K::QuantityOutOfRange:
      return QStringLiteral("refused-range");
    case K::NoStoreroom:
      return QStringLiteral("no-storeroom");
    case K::StockChanged:
      return QStringLiteral("conflict");
    case K::AlreadyInStock:
      return QStringLiteral("already-in-stock");
    case K::DuplicateStock:
      return QStringLiteral("duplicate-stock");
    case K::BadStockFigure:
      return QStringLiteral("unreadable-stock");
    case K::BeginFailed:
      return QStringLiteral("failed-begin");
    case K::StatementFailed:
      return QStringLiteral("failed");
    case K::CommitFailed:
      return QStringLiteral("failed-commit");
    case K::NotPermitted:
      return QStringLiteral("not-permitted");
    case K::CodeRefused:
      return QStringLiteral("code-refused");
  }
  return QStringLiteral("unknown");
}

QString DocumentKind(DocumentOutcome::Kind kind) {
  using K = DocumentOutcome::Kind;
  switch (kind) {
    case K::Booked:
      return QStringLiteral("booked");
    case K::NoDocuments:
      return QStringLiteral("no-documents");
    case K::NotFound:
      return QStringLiteral("not-found");
    case K::NotPermitted:
      return QStringLiteral("not-permitted");
    case K::NoReason:
      return QStringLiteral("no-reason");
    case K::NotReversible:
      return QStringLiteral("not-reversible");
    case K::AlreadyReversed:
      return QStringLiteral("already-reversed");
    case K::NothingLeft:
      return QStringLiteral("nothing-left");
    case K::NotAnIssue:
      return QStringLiteral("not-an-issue");
    case K::BadQuantity:
      return QStringLiteral("bad-quantity");
    case K::OverReturn:
      return QStringLiteral("over-return");
    case K::StockShort:
      return QStringLiteral("stock-short");
    case K::StockProblem:
      return QStringLiteral("stock-problem");
    case K::Failed:
      return QStringLiteral("failed");
  }
  return QStringLiteral("unknown");
}

QString TransferKind(TransferOutcome::Kind kind) {
  using K = TransferOutcome::Kind;
  switch (kind) {
    case K::Booked:
      return QStringLiteral("booked");
    case K::NotPermitted:
      return QStringLiteral("not-permitted");
    case K::NoLines:
      return QStringLiteral("no-lines");
    case K::NoSource:
      return QStringLiteral("no-source");
    case K::SameStoreroom:
      return QStringLiteral("same-storeroom");
    case K::UnknownTarget:
      return QStringLiteral("unknown-target");
    case K::Refused:
      return QStringLiteral("refused-range");
    case K::Conflict:
      return QStringLiteral("conflict");
    case K::DuplicateStock:
      return QStringLiteral("duplicate-stock");
    case K::UnreadableStock:
      return QStringLiteral("unreadable-stock");
    case K::Overflow:
      return QStringLiteral("overflow");
    case K::Failed:
      return QStringLiteral("failed");
  }
  return QStringLiteral("unknown");
}

QString TransitKind(TransitOutcome::Kind kind) {
  using K = TransitOutcome::Kind;
  switch (kind) {
    case K::Booked:
      return QStringLiteral("booked");
    case K::NoTransit:
      return QStringLiteral("no-transit");
    case K::NotFound:
      return QStringLiteral("not-found");
    case K::NotATransfer:
      return QStringLiteral("not-a-transfer");
    case K::NotPermitted:
      return QStringLiteral("not-permitted");
    case K::NothingInTransit:
      return QStringLiteral("nothing-in-transit");
    case K::BadQuantity:
      return QStringLiteral("bad-quantity");
    case K::OverTransit:
      return QStringLiteral("over-transit");
    case K::StockProblem:
      return QStringLiteral("stock-problem");
    case K::Failed:
      return QStringLiteral("failed");
  }
  return QStringLiteral("unknown");
}

QString StocktakeKind(StocktakeOutcome::Kind kind) {
  using K = StocktakeOutcome::Kind;
  switch (kind) {
    case K::Done:
      return QStringLiteral("done");
    case K::NoTables:
      return QStringLiteral("no-tables");
    case K::NotPermitted:
      return QStringLiteral("not-permitted");
    case K::NoStoreroom:
      return QStringLiteral("no-storeroom");
    case K::AlreadyOpen:
      return QStringLiteral("already-open");
    case K::NoOpenCount:
      return QStringLiteral("no-open-count");
    case K::Closed:
      return QStringLiteral("closed");
    case K::BadCount:
      return QStringLiteral("bad-count");
    case K::StockShort:
      return QStringLiteral("stock-short");
    case K::StockProblem:
      return QStringLiteral("stock-problem");
    case K::Failed:
      return QStringLiteral("failed");
  }
  return QStringLiteral("unknown");
}

// The outcome's kind, or "deadlock" when that is what the operator was told.
QString Told(const QString& kind, const QString& message) {
  return Deadlock(message) ? QStringLiteral("deadlock") : kind;
}

QJsonObject Line(const QString& num, const QString& name, const QString& brand, const QString& model,
                 const QString& unit, qint64 quantity, const QString& project = {}) {
  return {{"num", num},   {"name", name},  {"brand", brand},    {"model", model},
          {"unit", unit}, {"q", quantity}, {"project", project}};
}

QString Arg(const QStringList& args, const char* name, const QString& fallback = {}) {
  const int at = args.indexOf(QString::fromLatin1(name));
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

class Client {
 public:
  Client(Workspace& ws, QTextStream& log, int client, quint32 seed)
      : ws_(ws), log_(log), client_(client), random_(seed * 7919u + quint32(client)) {
    place_ = ws.Me().storeroom;
    // The other storeroom of the soak (every account's storeroom is one of the two).
    other_ = place_ == QStringLiteral("北京") ? QStringLiteral("宁波") : QStringLiteral("北京");
  }

  void Run(int bookings) {
    for (int i = 0; i < bookings; ++i) {
      id_ = QStringLiteral("c%1-%2").arg(client_).arg(i);
      const int what = int(random_.bounded(100));
      if (what < 8) {
        DeclareNewProduct(i / 10);
      } else if (what < 28) {
        BookPair(what < 18);
      } else if (what < 48) {
        BookSingle(true);
      } else if (what < 63) {
        BookSingle(false);
      } else if (what < 70) {
        Transfer();
      } else if (what < 76) {
        Arrive(true);
      } else if (what < 78) {
        Arrive(false);
      } else if (what < 84) {
        TakeStock();
      } else if (what < 92) {
        Reverse();
      } else {
        Return();
      }
    }
  }

 private:
  QJsonObject Entry(const char* op, const QString& outcome, const QString& message) const {
    QJsonObject o{{"op", op}, {"id", id_}, {"account", ws_.Me().account}, {"place", place_}, {"outcome", outcome}};
    if (outcome != QLatin1String("booked") && outcome != QLatin1String("done")) o["message"] = message;
    return o;
  }

  void Write(const QJsonObject& entry) {
    log_ << QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)) << '\n';
    log_.flush();
  }

  // The one stamp of a confirmation, as a page takes it; nullopt is logged.
  std::optional<BookingStamp> Stamp(const char* op) {
    std::optional<BookingStamp> stamp = ws_.BookingTime();
    if (!stamp) Write(Entry(op, QStringLiteral("no-time"), QStringLiteral("no trusted time")));
    return stamp;
  }

  // The storeroom's stock rows as the overview lists them, by number: the
  // first few are the products the clients share.
  std::vector<Stock> StockRows() {
    std::vector<Stock> out;
    StockOverviewQuery query;
    query.place = place_;
    ws_.StreamStockOverview(query, [&](QString* cells, std::optional<qint64>, bool) {
      Stock s{cells[0], cells[1], cells[2], cells[3], cells[4], std::nullopt};
      bool ok = false;
      const qint64 q = cells[5].toLongLong(&ok);
      if (ok) s.quantity = q;
      out.push_back(std::move(s));
    });
    std::sort(out.begin(), out.end(),
              [](const Stock& a, const Stock& b) { return std::tie(a.num, a.name) < std::tie(b.num, b.name); });
    return out;
  }

  const Stock* SharedProduct(const std::vector<Stock>& rows) {
    if (rows.empty()) return nullptr;
    const Stock& s = rows[random_.bounded(int(std::min<size_t>(rows.size(), 6)))];
    return s.quantity ? &s : nullptr;
  }

  void DeclareNewProduct(int round) {
    // Every client of the storeroom declares the same product in the same round.
    ReceiptLine line;
    line.num = QStringLiteral("SOAK-%1").arg(round);
    line.name = QStringLiteral("浸泡测试新品%1").arg(round);
    line.brand = QStringLiteral("测试");
    line.model = QStringLiteral("M1");
    line.unitOfMeasure = QStringLiteral("个");
    line.quantity = 5;
    line.place = place_;
    line.newProduct = true;
    BookReceipt({line}, true);
  }

  void BookReceipt(const std::vector<ReceiptLine>& lines, bool declared) {
    const std::optional<BookingStamp> stamp = Stamp("receipt");
    if (!stamp) return;
    const ReceiptOutcome o = ws_.BookReceipt(lines, *stamp);
    QJsonObject e = Entry("receipt", Told(ReceiptKind(o.kind), o.error), o.error);
    QJsonArray sent;
    for (const ReceiptLine& l : lines) sent.append(Line(l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity));
    e["lines"] = sent;
    e["doc"] = o.documentNumber;
    e["new"] = declared;
    Write(e);
  }

  void BookIssue(const std::vector<IssueLine>& lines) {
    const std::optional<BookingStamp> stamp = Stamp("issue");
    if (!stamp) return;
    const IssueOutcome o = ws_.BookIssue(lines, *stamp);
    QJsonObject e = Entry("issue", Told(IssueKind(o.kind), o.error), o.error.isEmpty() ? o.num : o.error);
    QJsonArray sent;
    for (const IssueLine& l : lines)
      sent.append(Line(l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, l.project));
    e["lines"] = sent;
    e["doc"] = o.documentNumber;
    Write(e);
  }

  IssueLine Issue(const Stock& s, qint64 q) const {
    return {s.num, s.name, s.brand, s.model, s.unit, q, *s.quantity, place_, id_, place_};
  }

  ReceiptLine Receipt(const Stock& s, qint64 q) const {
    ReceiptLine line;
    line.num = s.num;
    line.name = s.name;
    line.brand = s.brand;
    line.model = s.model;
    line.unitOfMeasure = s.unit;
    line.quantity = q;
    line.place = place_;
    line.stockBefore = s.quantity;
    return line;
  }

  void BookSingle(bool issue) {
    const std::vector<Stock> rows = StockRows();
    const Stock* s = SharedProduct(rows);
    if (!s) return;
    const qint64 q = 1 + random_.bounded(3);
    if (issue) {
      if (*s->quantity >= q) BookIssue({Issue(*s, q)});
    } else {
      BookReceipt({Receipt(*s, q)}, false);
    }
  }

  void BookPair(bool issue) {
    // The same two products, listed first-second by odd clients and
    // second-first by even ones: booked in list order they would deadlock.
    const std::vector<Stock> rows = StockRows();
    if (rows.size() < 2 || !rows[0].quantity || !rows[1].quantity) return;
    std::vector<const Stock*> pair = {&rows[0], &rows[1]};
    if (client_ % 2 == 0) std::swap(pair[0], pair[1]);
    const qint64 q = 1 + random_.bounded(3);
    if (issue) {
      if (*pair[0]->quantity < q || *pair[1]->quantity < q) return;
      BookIssue({Issue(*pair[0], q), Issue(*pair[1], q)});
    } else {
      BookReceipt({Receipt(*pair[0], q), Receipt(*pair[1], q)}, false);
    }
  }

  void Transfer() {
    // A shared product to the other storeroom, where it may be new.
    const std::vector<Stock> rows = StockRows();
    const Stock* s = SharedProduct(rows);
    const qint64 q = 1 + random_.bounded(3);
    if (!s || *s->quantity < q) return;
    const std::optional<BookingStamp> stamp = Stamp("transfer");
    if (!stamp) return;
    const TransferOutcome o =
        ws_.BookTransfer(place_, other_, {{s->num, s->name, s->brand, s->model, s->unit, q, *s->quantity}}, *stamp);
    QJsonObject e = Entry("transfer", Told(TransferKind(o.kind), o.message), o.message);
    e["lines"] = QJsonArray{Line(s->num, s->name, s->brand, s->model, s->unit, q)};
    e["target"] = other_;
    e["doc"] = o.number;
    Write(e);
  }

  // A transfer still in transit, as the document page lists it: to this
  // storeroom to receive it, from it to take it back. Of the latest few, so
  // that clients meet on the same transfers; part of one line or all of it.
  void Arrive(bool receipt) {
    DocumentQuery query;
    query.kind = doc::kTransfer;
    query.direction = receipt ? DocumentDirection::Incoming : DocumentDirection::Outgoing;
    const DocumentListing listing = ws_.SearchDocuments(query);
    QStringList open;
    for (const DocumentSummary& d : listing.rows)
      if (d.transit > 0 && open.size() < 4) open << d.number;
    if (open.isEmpty()) return;
    const QString number = open[random_.bounded(int(open.size()))];
    const TransferState st = ws_.ReadTransfer(number);
    if (st.status != TransferState::Status::Ok) return;
    std::vector<TransitQuantity> quantities;
    QJsonArray lines;
    for (const TransitLine& l : st.lines) {
      if (l.InTransit() <= 0) continue;
      const qint64 q = random_.bounded(2) ? l.InTransit() : 1;
      quantities.push_back({l.lineNo, q});
      lines.append(QJsonObject{{"line", l.lineNo}, {"num", l.num}, {"name", l.name}, {"q", q}});
    }
    if (quantities.empty()) return;
    const char* op = receipt ? "transfer-receive" : "transfer-takeback";
    const std::optional<BookingStamp> stamp = Stamp(op);
    if (!stamp) return;
    const TransitOutcome o =
        receipt ? ws_.ReceiveTransfer(number, quantities, *stamp) : ws_.TakeBackTransfer(number, quantities, *stamp);
    QJsonObject e = Entry(op, Told(TransitKind(o.kind), o.message), o.message);
    e["target"] = number;
    e["lines"] = lines;
    e["doc"] = o.number;
    Write(e);
  }

  // The storeroom's latest documents of the kinds that are not reversed yet,
  // newest first, as the document page lists them.
  QStringList RecentDocuments(const QStringList& kinds) {
    QList<DocumentSummary> found;
    for (const QString& kind : kinds) {
      DocumentQuery query;
      query.kind = kind;
      const DocumentListing listing = ws_.SearchDocuments(query);
      if (listing.status != DocumentStatus::Ok) continue;
      for (const DocumentSummary& d : listing.rows)
        if (d.reversedBy.isEmpty()) found << d;
    }
    std::sort(found.begin(), found.end(), [](const DocumentSummary& a, const DocumentSummary& b) {
      return std::tie(a.time, a.number) > std::tie(b.time, b.number);
    });
    QStringList out;
    for (const DocumentSummary& d : found.mid(0, 6)) out << d.number;
    return out;
  }

  void Reverse() {
    const QStringList recent = RecentDocuments({doc::kIssue, doc::kReceipt});
    if (recent.isEmpty()) return;
    const QString number = recent[random_.bounded(int(recent.size()))];
    const std::optional<BookingStamp> stamp = Stamp("reverse");
    if (!stamp) return;
    const DocumentOutcome o = ws_.ReverseDocument(number, QStringLiteral("浸泡测试"), *stamp);
    QJsonObject e = Entry("reverse", Told(DocumentKind(o.kind), o.message), o.message);
    e["target"] = number;
    e["doc"] = o.number;
    Write(e);
  }

  void Return() {
    // One piece of the first line of one of the latest stock-outs.
    const QStringList recent = RecentDocuments({doc::kIssue});
    if (recent.isEmpty()) return;
    const QString number = recent[random_.bounded(int(recent.size()))];
    const std::optional<BookingStamp> stamp = Stamp("return");
    if (!stamp) return;
    const DocumentOutcome o = ws_.ReturnGoods(number, {{1, 1}}, *stamp);
    QJsonObject e = Entry("return", Told(DocumentKind(o.kind), o.message), o.message);
    e["target"] = number;
    e["doc"] = o.number;
    Write(e);
  }

  QJsonObject CountEntry(const char* op, const StocktakeOutcome& o, int count) const {
    QJsonObject e = Entry(op, Told(StocktakeKind(o.kind), o.message), o.message);
    e["count"] = count;
    return e;
  }

  // A step of the storeroom's stocktake, as an operator takes it: the open
  // count is continued (whoever started it), else a count of the whole
  // storeroom is started; a few of the shared products are counted, and then
  // the count is posted, voided or left open for the next one.
  void TakeStock() {
    jxc::Stocktake count;
    const StocktakeOutcome open = ws_.OpenStocktake(place_);
    if (open.Done()) {
      count = open.count;
    } else if (open.kind == StocktakeOutcome::Kind::NoOpenCount) {
      const std::optional<BookingStamp> stamp = Stamp("stocktake-start");
      if (!stamp) return;
      const StocktakeOutcome started = ws_.StartStocktake(place_, QString(), *stamp);
      Write(CountEntry("stocktake-start", started, started.count.header.id));
      // Another client began one at the same moment: it is continued next time.
      if (!started.Done()) return;
      count = started.count;
    } else {
      Write(CountEntry("stocktake-open", open, 0));
      return;
    }
    const int id = count.header.id;
    std::vector<StocktakeCount> counts;
    QJsonArray saved;
    const int shared = int(std::min<size_t>(count.lines.size(), 6));
    for (int n = shared > 0 ? 1 + int(random_.bounded(3)) : 0; n > 0; --n) {
      const StocktakeLine& l = count.lines[random_.bounded(shared)];
      // What is found on the shelf: mostly close to the book figure.
      const qint64 counted = std::max<qint64>(0, l.book + qint64(random_.bounded(5)) - 2);
      counts.push_back({l.lineNo, counted});
      saved.append(QJsonObject{{"line", l.lineNo}, {"counted", counted}});
    }
    const StocktakeOutcome save = ws_.SaveStocktakeCounts(id, counts);
    QJsonObject e = CountEntry("stocktake-count", save, id);
    e["lines"] = saved;
    Write(e);
    if (!save.Done()) return;
    const int next = int(random_.bounded(100));
    if (next < 50) {
      const std::optional<BookingStamp> stamp = Stamp("stocktake-post");
      if (!stamp) return;
      const StocktakeOutcome posted = ws_.PostStocktake(id, *stamp);
      QJsonObject p = CountEntry("stocktake-post", posted, id);
      p["doc"] = posted.documentNumber;
      Write(p);
    } else if (next < 65) {
      Write(CountEntry("stocktake-void", ws_.VoidStocktake(id), id));
    }
  }

  Workspace& ws_;
  QTextStream& log_;
  int client_;
  QRandomGenerator random_;
  QString place_, other_, id_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  PrepareDatabaseAccess();
  const QStringList args = app.arguments();
  const QString config = Arg(args, "--config");
  const int client = Arg(args, "--client", "1").toInt();
  const int bookings = Arg(args, "--bookings", "100").toInt();
  const QString account = Arg(args, "--account");
  QFile logFile(Arg(args, "--log"));
  if (config.isEmpty() || (bookings > 0 && account.isEmpty()) ||
      !logFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fputs("usage: soak_worker --config INI --client K --bookings M --seed S --log FILE --account NAME\n", stderr);
    return 2;
  }
  QTextStream log(&logFile);

  Workspace ws(AppConfig::Load(config));
  if (!ws.Connect()) {
    std::fprintf(stderr, "client %d: %s\n", client, qPrintable(ws.ConnectionError()));
    return 1;
  }
  if (bookings <= 0) return 0;
  const QString password = qEnvironmentVariable("JXC_SOAK_PASSWORD");
  if (const Workspace::LoginResult login = ws.LogIn(account, password); login != Workspace::LoginResult::SignedIn) {
    std::fprintf(stderr, "client %d: %s was not signed in (%d)\n", client, qPrintable(account), int(login));
    return 1;
  }
  Client(ws, log, client, Arg(args, "--seed", "1").toUInt()).Run(bookings);
  return 0;
}

// One client of the soak run: books stock-outs, stock-ins and transfers to
// another storeroom of shared products
// (single lines, and two-line bookings of the same two products in the order
// that differs between neighbouring clients), new products declared by
// every client at the same moment, and reversals and returns of the latest
// documents of every client (so that clients meet on the same documents),
// through the real booking services, and logs every outcome for the checker
// (one log line per booked line).
//
//   soak_worker --config INI --client K --bookings M --seed S --log FILE
//
// Log lines (tab-separated):
//   issue    <id> <num> <name> <place> <quantity> <outcome>
//   receipt  <id> <num> <name> <place> <quantity> <outcome> <new:0|1>
//   return          <id> <num> <name> <place> <quantity> <outcome> <issue id>
//   reverse-issue   <id> <num> <name> <place> <quantity> <outcome> <issue id>
//   reverse-receipt <id> <num> <name> <place> <quantity> <outcome>
//   transfer <id> <num> <name> <source> <quantity> <outcome> <target>
// (the quantity that came back or was taken off, as booked; a refusal is one
// line with quantity 0 and the issue id "-").
// <outcome> is "booked" or the refusal the operator was told (its kind), never
// empty; "deadlock" when the text told was the deadlock message.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <vector>

#include "core/date_time.h"
#include "db/db_access.h"
#include "ledger/booking_clock.h"
#include "ledger/documents.h"
#include "ledger/issue_booking.h"
#include "ledger/receipt_booking.h"
#include "ledger/transfers.h"
#include "settings/app_config.h"

namespace {

using namespace jxc;

struct Stock {
  QString num, name, brand, model, unit, place;
  std::optional<qint64> quantity;
};

std::vector<Stock> StockRows(RecordSet& rs, const QString& place) {
  std::vector<Stock> out;
  if (!rs.OpenStatement(SqlStatement("select * from tab_total where place = ?", {place}))) return out;
  for (int n = 1; n <= rs.RecordCount(); ++n) {
    Stock s;
    QString q;
    rs.ReadText("num", s.num);
    rs.ReadText("name", s.name);
    rs.ReadText("brand", s.brand);
    rs.ReadText("unit", s.model);
    rs.ReadText("specs", s.unit);
    rs.ReadText("place", s.place);
    if (rs.ReadText("quantity", q) && !q.isEmpty()) s.quantity = q.toLongLong();
    out.push_back(s);
    rs.MoveNext();
  }
  rs.Close();
  return out;
}

bool Deadlock(const QString& error) { return error.contains(QStringLiteral("死锁")); }

QString IssueKind(const IssueOutcome& o) {
  if (Deadlock(o.error)) return "deadlock";
  switch (o.kind) {
    case IssueOutcome::Kind::Booked:
      return "booked";
    case IssueOutcome::Kind::Refused:
      return "refused-range";
    case IssueOutcome::Kind::Conflict:
      return "conflict";
    case IssueOutcome::Kind::DuplicateStock:
      return "duplicate-stock";
    case IssueOutcome::Kind::UnreadableStock:
      return "unreadable-stock";
    case IssueOutcome::Kind::Failed:
      return "failed";
    case IssueOutcome::Kind::NotPermitted:
      return "not-permitted";
  }
  return "unknown";
}

QString ReceiptKind(const ReceiptOutcome& o) {
  if (Deadlock(o.error)) return "deadlock";
  switch (o.kind) {
    case ReceiptOutcome::Kind::Booked:
      return "booked";
    case ReceiptOutcome::Kind::QuantityOutOfRange:
      return "refused-range";
    case ReceiptOutcome::Kind::NoStoreroom:
      return "no-storeroom";
    case ReceiptOutcome::Kind::StockChanged:
      return "conflict";
    case ReceiptOutcome::Kind::AlreadyInStock:
      return "already-in-stock";
    case ReceiptOutcome::Kind::DuplicateStock:
      return "duplicate-stock";
    case ReceiptOutcome::Kind::BadStockFigure:
      return "unreadable-stock";
    case ReceiptOutcome::Kind::BeginFailed:
      return "failed-begin";
    case ReceiptOutcome::Kind::StatementFailed:
      return "failed";
    case ReceiptOutcome::Kind::CommitFailed:
      return "failed-commit";
    case ReceiptOutcome::Kind::NotPermitted:
      return "not-permitted";
  }
  return "unknown";
}

QString DocumentKind(const DocumentOutcome& o) {
  if (Deadlock(o.message)) return "deadlock";
  switch (o.kind) {
    case DocumentOutcome::Kind::Booked:
      return "booked";
    case DocumentOutcome::Kind::NoDocuments:
      return "no-documents";
    case DocumentOutcome::Kind::NotFound:
      return "not-found";
    case DocumentOutcome::Kind::NotPermitted:
      return "not-permitted";
    case DocumentOutcome::Kind::NoReason:
      return "no-reason";
    case DocumentOutcome::Kind::NotReversible:
      return "not-reversible";
    case DocumentOutcome::Kind::AlreadyReversed:
      return "already-reversed";
    case DocumentOutcome::Kind::NothingLeft:
      return "nothing-left";
    case DocumentOutcome::Kind::NotAnIssue:
      return "not-an-issue";
    case DocumentOutcome::Kind::BadQuantity:
      return "bad-quantity";
    case DocumentOutcome::Kind::OverReturn:
      return "over-return";
    case DocumentOutcome::Kind::StockShort:
      return "stock-short";
    case DocumentOutcome::Kind::StockProblem:
      return "stock-problem";
    case DocumentOutcome::Kind::Failed:
      return "failed";
  }
  return "unknown";
}

QString TransferKind(const TransferOutcome& o) {
  switch (o.kind) {
    case TransferOutcome::Kind::Booked:
      return QStringLiteral("booked");
    case TransferOutcome::Kind::Conflict:
      return QStringLiteral("conflict");
    case TransferOutcome::Kind::Failed:
      return Deadlock(o.message) ? QStringLiteral("deadlock") : QStringLiteral("failed");
    default:
      return QStringLiteral("refused");
  }
}

// The latest documents of the soak's clients that a reversal or a return may
// be booked against (the kind given), newest first.
QStringList RecentDocuments(RecordSet& rs, const QString& kinds) {
  QStringList out;
  if (!rs.OpenStatement(SqlStatement(
          QStringLiteral("select doc_no from danju where kind in (%1) and reversed_by is null and account like "
                         "'soak%' order by time desc, doc_no desc limit 6")
              .arg(kinds))))
    return out;
  for (int n = rs.RecordCount(); n > 0; --n, rs.MoveNext()) {
    QString number;
    rs.ReadText("doc_no", number);
    out << number;
  }
  rs.Close();
  return out;
}

// Logs what a reversal or return booked: the lines of its own document.
void LogCounterEntry(QTextStream& log, DbConnection& db, const QString& what, const QString& id,
                     const DocumentOutcome& o, const QString& place) {
  if (!o.Booked()) {
    log << what << '\t' << id << "\t-\t-\t" << place << "\t0\t" << DocumentKind(o) << "\t-\n";
    return;
  }
  const DocumentRead read = ReadDocument(db, o.number);
  for (const DocumentLine& l : read.document.lines) {
    log << what << '\t' << id << '\t' << l.num << '\t' << l.name << '\t' << place << '\t' << -l.quantity << '\t'
        << "booked";
    if (what != QLatin1String("reverse-receipt")) log << '\t' << l.project;
    log << '\n';
  }
}

QString Arg(const QStringList& args, const char* name, const QString& fallback = {}) {
  const int at = args.indexOf(QString::fromLatin1(name));
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString config = Arg(args, "--config");
  const int client = Arg(args, "--client", "1").toInt();
  const int bookings = Arg(args, "--bookings", "100").toInt();
  QRandomGenerator random(Arg(args, "--seed", "1").toUInt() * 7919u + unsigned(client));
  QFile logFile(Arg(args, "--log"));
  if (config.isEmpty() || !logFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fputs("usage: soak_worker --config INI --client K --bookings M --seed S --log FILE\n", stderr);
    return 2;
  }
  QTextStream log(&logFile);
  const QString place = QStringLiteral("北京");

  DbConnection db(AppConfig::Load(config));
  if (!db.ConnectDefault()) {
    std::fprintf(stderr, "client %d: %s\n", client, qPrintable(db.LastError()));
    return 1;
  }
  RecordSet rs;
  rs.AttachConnection(db);

  for (int i = 0; i < bookings; ++i) {
    const QString id = QStringLiteral("c%1-%2").arg(client).arg(i);
    const BookingStamp stamp = BookingClock::StampFor(Now(), false);
    const int what = random.bounded(100);
    const QString account = QStringLiteral("soak-%1").arg(client);
    if (what >= 90) {
      // A reversal (of a stock-out or a receipt) or a return of one piece of
      // a stock-out's first line, on one of the latest documents of any client.
      const bool reverse = what < 95;
      const QStringList recent = RecentDocuments(rs, reverse ? QStringLiteral("'CK', 'RK'") : QStringLiteral("'CK'"));
      if (recent.isEmpty()) continue;
      const QString number = recent[random.bounded(int(recent.size()))];
      if (reverse) {
        const bool receipt = number.startsWith(doc::kReceipt);
        const DocumentOutcome o = ReverseDocument(db, number, QStringLiteral("浸泡测试"), stamp, account);
        LogCounterEntry(log, db, receipt ? QStringLiteral("reverse-receipt") : QStringLiteral("reverse-issue"), id, o,
                        place);
      } else {
        const DocumentOutcome o = ReturnGoods(db, number, {{1, 1}}, stamp, account);
        LogCounterEntry(log, db, QStringLiteral("return"), id, o, place);
      }
      log.flush();
      continue;
    }
    if (what < 10) {
      // Every client declares the same new product in the same round.
      const int round = i / 10;
      ReceiptLine line;
      line.num = QStringLiteral("SOAK-%1").arg(round);
      line.name = QStringLiteral("浸泡测试新品%1").arg(round);
      line.brand = QStringLiteral("测试");
      line.model = QStringLiteral("M1");
      line.unitOfMeasure = QStringLiteral("个");
      line.quantity = 5;
      line.place = place;
      line.newProduct = true;
      const ReceiptOutcome o = BookReceipt(db, {line}, stamp, account);
      log << "receipt\t" << id << '\t' << line.num << '\t' << line.name << '\t' << place << '\t' << line.quantity
          << '\t' << ReceiptKind(o) << "\t1\n";
      continue;
    }
    const std::vector<Stock> rows = StockRows(rs, place);
    if (rows.empty()) continue;
    // A few shared products, so that clients meet on the same rows.
    const Stock& s = rows[random.bounded(int(std::min<size_t>(rows.size(), 6)))];
    if (!s.quantity) continue;
    const qint64 q = 1 + random.bounded(3);
    if (what < 30 && rows.size() >= 2 && rows[0].quantity && rows[1].quantity) {
      // The same two products, listed first-second by odd clients and
      // second-first by even ones: booked in list order they would deadlock.
      std::vector<const Stock*> pair = {&rows[0], &rows[1]};
      if (client % 2 == 0) std::swap(pair[0], pair[1]);
      if (what < 20) {
        std::vector<IssueLine> lines;
        for (const Stock* p : pair)
          if (*p->quantity >= q)
            lines.push_back({p->num, p->name, p->brand, p->model, p->unit, q, *p->quantity, place,
                             id + QLatin1Char(char('a' + lines.size())), place});
        if (lines.size() != 2) continue;
        const IssueOutcome o = BookIssue(db, lines, stamp, account);
        for (const IssueLine& l : lines)
          log << "issue\t" << l.project << '\t' << l.num << '\t' << l.name << '\t' << place << '\t' << q << '\t'
              << IssueKind(o) << '\n';
      } else {
        std::vector<ReceiptLine> lines;
        for (const Stock* p : pair)
          lines.push_back({p->num, p->name, p->brand, p->model, p->unit, q, place, false, p->quantity});
        const ReceiptOutcome o = BookReceipt(db, lines, stamp, account);
        for (const ReceiptLine& l : lines)
          log << "receipt\t" << id << '\t' << l.num << '\t' << l.name << '\t' << place << '\t' << q << '\t'
              << ReceiptKind(o) << "\t0\n";
      }
      log.flush();
      continue;
    }
    if (what >= 84) {
      // A transfer of the shared product to the other storeroom, where it may be new.
      if (*s.quantity < q) continue;
      const QString target = QStringLiteral("宁波");
      const TransferOutcome o =
          BookTransfer(db, place, target, {{s.num, s.name, s.brand, s.model, s.unit, q, *s.quantity}}, stamp, account);
      log << "transfer\t" << id << '\t' << s.num << '\t' << s.name << '\t' << place << '\t' << q << '\t'
          << TransferKind(o) << '\t' << target << '\n';
      log.flush();
      continue;
    }
    if (what < 55) {
      if (*s.quantity < q) continue;
      IssueLine line{s.num, s.name, s.brand, s.model, s.unit, q, *s.quantity, place, id, place};
      const IssueOutcome o = BookIssue(db, {line}, stamp, account);
      log << "issue\t" << id << '\t' << s.num << '\t' << s.name << '\t' << place << '\t' << q << '\t' << IssueKind(o)
          << '\n';
    } else {
      ReceiptLine line;
      line.num = s.num;
      line.name = s.name;
      line.brand = s.brand;
      line.model = s.model;
      line.unitOfMeasure = s.unit;
      line.quantity = q;
      line.place = place;
      line.stockBefore = s.quantity;
      const ReceiptOutcome o = BookReceipt(db, {line}, stamp, account);
      log << "receipt\t" << id << '\t' << s.num << '\t' << s.name << '\t' << place << '\t' << q << '\t'
          << ReceiptKind(o) << "\t0\n";
    }
    log.flush();
  }
  return 0;
}

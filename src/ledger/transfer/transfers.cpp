/*
 * Books storeroom transfers, and the later receipts and take-backs of goods in transit, through
 * the shared Post routine. BookTransfer checks its input, then reads the storeroom list and asks
 * whether the transit table exists, both before any transaction. It builds one Posting whose lines
 * leave the source and, without transit, also arrive in the target; with transit, a finish
 * callback writes the transit rows inside the same transaction. Arrive drives receipts and
 * take-backs: its prepare callback loads the transfer and builds the posting from the transit
 * rows, and its finish callback raises the transit counters under a guard. The remaining functions
 * read a transfer's state and build the SQL on the transit table.
 */
#include "ledger/transfer/transfers.h"

#include <algorithm>

#include "core/text_rules.h"
#include "db/db_access.h"
#include "ledger/accounts/storerooms.h"
#include "ledger/posting/posting.h"
#include "ledger/posting/quantity.h"

namespace jxc {
namespace {

using Kind = TransferOutcome::Kind;

// The prefix put in front of the target in a transfer's log and document project; TransferTarget
// strips this same constant off again, so both directions must keep using it.
const QString kLogPrefix = QStringLiteral("调拨至");

// Opening sentence of every failure that concerns the booking itself; About puts it before each
// product-specific message.
QString NotBooked() { return QStringLiteral("调拨失败,本次调拨没有记账.\n"); }

QString ProductText(const QString& num, const QString& name) {
  return QStringLiteral("商品编号 %1(%2)").arg(num, name);
}

// Builds an outcome without a product. The struct's default kind is Booked, so every caller must
// pass a refusing kind.
TransferOutcome Refuse(Kind kind, const QString& message) {
  TransferOutcome o;
  o.kind = kind;
  o.message = message;
  return o;
}

// Like Refuse, but names the product: the message is the not-booked sentence, then the product
// text, then `message`, and num/name are copied so the caller can point at the line.
TransferOutcome About(Kind kind, const TransferLine& line, const QString& message) {
  TransferOutcome o = Refuse(kind, NotBooked() + ProductText(line.num, line.name) + message);
  o.num = line.num;
  o.name = line.name;
  return o;
}

// Both figures must lie in the quantity range, and the move may not exceed the checked stock; for
// example, quantity 5 against stockBefore 3 fails here, before anything is written.
bool InRange(const TransferLine& line) {
  return QuantityInRange(line.quantity) && QuantityInRange(line.stockBefore) && line.quantity <= line.stockBefore;
}

// `figure` is the stored stock text as it was read, quoted unchanged in the message.
TransferOutcome Unreadable(const TransferLine& line, const QString& place, const QString& figure) {
  return About(Kind::UnreadableStock, line,
               QStringLiteral(" 在%1的库存数量\"%2\"不是 0 至 %3 之间的整数,不能调拨.\n请联系管理员核对该产品的库存.")
                   .arg(place, figure)
                   .arg(kMaxQuantity));
}

TransferOutcome Duplicated(const TransferLine& line, const QString& place) {
  return About(Kind::DuplicateStock, line,
               QStringLiteral(" 在%1有多条相同的库存记录.\n请管理员合并这些库存记录后再调拨.").arg(place));
}

// What the posting's outcome means for the transfer. In one step posting
// line 2i is line i leaving the source, 2i + 1 the same line arriving in the
// target (stride 2); a dispatch has the leaving lines only (stride 1).
TransferOutcome Told(const PostOutcome& o, const std::vector<TransferLine>& lines, const QString& source,
                     const QString& target, int stride, const QString& finishError) {
  // Stock problems are handled first. p.line is an index into the posting's lines and is mapped
  // back to the caller's line through the stride.
  if (o.kind == PostOutcome::Kind::Refused && !o.problems.empty()) {
    const StockProblem& p = o.problems.front();
    const TransferLine& line = lines[size_t(p.line / stride)];
    const QString& place = p.line % stride == 0 ? source : target;
    switch (p.kind) {
      case StockProblem::Kind::Duplicated:
        return Duplicated(line, place);
      case StockProblem::Kind::Unreadable:
        return Unreadable(line, place, p.figure);
      case StockProblem::Kind::Overflow:
        return About(Kind::Overflow, line,
                     QStringLiteral(" 在%1的库存将超过 %2,不能调拨.").arg(target).arg(kMaxQuantity));
      // Any other problem kind is told as a conflict on the source's stock row.
      default:
        return About(Kind::Conflict, line,
                     QStringLiteral(" 的库存已被其他操作员改动,或该产品已不在%1.\n"
                                    "请重新查询库存,删除调拨栏内的该产品后重新添加.")
                         .arg(source));
    }
  }
  // Without a stock problem, o.line names the posting line a step failed on; a negative value
  // means no line and leaves `line` null. The Lock, Stock and Ledger cases dereference it, so they
  // rely on Post reporting a line for those steps.
  const TransferLine* line = o.line >= 0 ? &lines[size_t(o.line / stride)] : nullptr;
  // o.line % 1 is always 0, so in a dispatch (stride 1) no line counts as arriving.
  const bool arriving = o.line >= 0 && o.line % stride == 1;
  switch (o.step) {
    case PostOutcome::Step::Begin:
      return Refuse(Kind::Failed, NotBooked() + QStringLiteral("无法开始数据库事务: ") + o.error);
    case PostOutcome::Step::Lock:
      return About(Kind::Failed, *line, QStringLiteral(" 的库存没能锁定: ") + o.error);
    case PostOutcome::Step::Stock:
      // A negative changedRows means the database reported no count. That is told this way only
      // for a leaving line; an arriving line falls through to the messages below.
      if (o.changedRows < 0 && !arriving)
        return About(Kind::Failed, *line, QStringLiteral(" 的库存没能写入: 数据库没有报告改动的库存行数"));
      // No error text but a row count: the statement ran yet did not change the expected rows, so
      // the count itself is told, with the storeroom of that line.
      if (o.error.isEmpty())
        return About(
            Kind::Failed, *line,
            QStringLiteral(" 在%1的库存没能写入(改动了 %2 行).").arg(arriving ? target : source).arg(o.changedRows));
      return About(Kind::Failed, *line, QStringLiteral(" 的库存没能写入: ") + o.error);
    case PostOutcome::Step::Ledger:
      return About(
          Kind::Failed, *line,
          (arriving ? QStringLiteral(" 的入库记录没能写入: ") : QStringLiteral(" 的出库记录没能写入: ")) + o.error);
    case PostOutcome::Step::Document:
      return Refuse(Kind::Failed, NotBooked() + QStringLiteral("单据没能写入: ") + o.error);
    case PostOutcome::Step::Finish:
      // The finish step's reason comes from finishError, which the transit callback fills, not
      // from o.error.
      return Refuse(Kind::Failed, NotBooked() + QStringLiteral("在途记录没能写入: ") + finishError);
    default:
      // Any other step, including the commit, lands here.
      return Refuse(Kind::Failed, NotBooked() + QStringLiteral("数据库未能提交: ") + o.error);
  }
}

}  // namespace

QString TransferLog(const QString& target) { return kLogPrefix + target; }

// Empty for any other document kind, or for a project without the prefix; a project of kLogPrefix
// + "X" gives "X".
QString TransferTarget(const DocumentHeader& header) {
  if (header.kind != doc::kTransfer || !header.project.startsWith(kLogPrefix)) return QString();
  return header.project.mid(kLogPrefix.size());
}

TransferOutcome BookTransfer(DbConnection& db, const QString& source, const QString& target,
                             const std::vector<TransferLine>& lines, const BookingStamp& stamp,
                             const QString& account) {
  // The checks run in this order and stop at the first failure; every one returns before the
  // database is touched.
  if (source.isEmpty()) return Refuse(Kind::NoSource, QStringLiteral("请选择调出库房."));
  if (target.isEmpty()) return Refuse(Kind::UnknownTarget, QStringLiteral("请选择调入库房."));
  if (target == source) return Refuse(Kind::SameStoreroom, QStringLiteral("调入库房不能与调出库房相同."));
  if (lines.empty()) return Refuse(Kind::NoLines, QStringLiteral("调拨栏内没有产品."));
  for (const TransferLine& line : lines) {
    // Zero and negative quantities get their own message, so the range message below fires only
    // for values out of range or above the checked stock.
    if (line.quantity <= 0)
      return About(Kind::Refused, line, QStringLiteral(": 调拨数量必须是大于 0 的整数,不能调拨."));
    if (!InRange(line)) return About(Kind::Refused, line, QStringLiteral(": 调拨数量大于库存,不能调拨."));
  }

  RecordSet rs;
  rs.AttachConnection(db);
  // Both asked before the transaction: a failed statement would abort PostgreSQL's.
  const std::optional<QStringList> known = Storerooms(rs);
  if (!known) return Refuse(Kind::Failed, NotBooked() + QStringLiteral("无法读取库房列表: ") + rs.LastError());
  // An exact match against every account's storeroom; an empty target was already refused above.
  if (!known->contains(target))
    return Refuse(Kind::UnknownTarget, QStringLiteral("调入库房\"%1\"不是已有的库房.").arg(target));
  // With the transit table the goods only leave now; the target receives them later.
  const bool travels = TransitAvailable(db);

  // Each line leaves the source as a stock-out does (over the figure of the
  // search) and, in one step, arrives in the target as a receipt does (read
  // under the lock; a product new there gets its row).
  const QString log = TransferLog(target);
  Posting posting;
  posting.document.kind = doc::kTransfer;
  posting.document.place = source;
  posting.document.project = log;
  posting.document.account = account;
  // Each caller line i yields `out` at posting index 2i and `in` at 2i + 1 when the goods do not
  // travel, or `out` alone at index i. Told depends on exactly this layout.
  for (const TransferLine& l : lines) {
    PostingLine out = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, source);
    // Expect with expected = stockBefore turns a source row changed since the search into a
    // refusal instead of overwriting it.
    out.guard = StockGuard::Expect;
    out.expected = l.stockBefore;
    out.delta = -l.quantity;
    out.ledger = LedgerWrite::Issue;
    out.ledgerQuantity = l.quantity;
    out.log = log;
    // The arriving line is always built, but it is only added to the posting for a one-step
    // transfer.
    PostingLine in = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, target);
    in.guard = StockGuard::Apply;
    in.delta = l.quantity;
    in.createIfMissing = true;
    in.receiptStyle = true;
    in.ledger = LedgerWrite::Receipt;
    in.ledgerQuantity = l.quantity;
    posting.lines.push_back(std::move(out));
    if (!travels) posting.lines.push_back(std::move(in));
    // Document lines are numbered from 1 in caller order; the transit rows are keyed on these
    // numbers.
    const int lineNo = int(posting.document.lines.size()) + 1;
    posting.document.lines.push_back({lineNo, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, log, 0, 0});
  }
  // The finish lambda captures this by reference and fills it, and it is handed to Told for the
  // Finish step.
  QString finishError;
  if (travels)
    posting.finish = [&](RecordSet& rs, const QString& number) {
      // The transit rows with the document, in its transaction.
      const std::vector<DocumentLine>& docLines = posting.document.lines;
      // Writes the rows in chunks of kTransitRowsPerInsert. For example, 450 lines make three
      // statements with first 0, 200 and 400, the last holding 50 rows. Returning false fails the
      // whole posting, and finishError says why.
      for (size_t first = 0; first < docLines.size(); first += kTransitRowsPerInsert) {
        if (!rs.OpenStatement(InsertTransitRowsStatement(number, source, target, docLines, first))) {
          finishError = rs.LastError();
          return false;
        }
        rs.Close();
      }
      return true;
    };
  const PostOutcome posted = Post(db, posting, stamp);
  // Stride 1 when travelling, because only the leaving lines were posted.
  if (!posted.Booked()) return Told(posted, lines, source, target, travels ? 1 : 2, finishError);
  // The outcome's default kind is Booked; only the number from Post is added.
  TransferOutcome booked;
  booked.number = posted.number;
  return booked;
}

// --- two-step transfers ------------------------------------------------------------

namespace {

const QString kReceiptPrefix = QStringLiteral("调拨自");

// Reads a column as text, left empty if ReadText yields nothing.
QString Text(const RecordSet& rs, const char* column) {
  QString v;
  rs.ReadText(QString::fromLatin1(column), v);
  return v;
}

qint64 Figure(const RecordSet& rs, const char* column) { return TextToInt64(Text(rs, column)); }

// The transit rows of the transfer joined to its document's lines (the
// product of each). False with `error` set when the statement failed.
bool ReadTransit(RecordSet& rs, const Document& document, std::vector<TransitLine>* out, QString* error) {
  if (!rs.OpenStatement(TransitRowsStatement(document.header.number))) {
    *error = rs.LastError();
    return false;
  }
  out->clear();
  for (int n = rs.RecordCount(); n > 0; --n, rs.MoveNext()) {
    TransitLine t;
    t.lineNo = int(Figure(rs, "line_no"));
    t.sent = Figure(rs, "sent");
    t.received = Figure(rs, "received");
    t.takenBack = Figure(rs, "taken_back");
    const auto line = std::find_if(document.lines.begin(), document.lines.end(),
                                   [&](const DocumentLine& l) { return l.lineNo == t.lineNo; });
    if (line != document.lines.end()) {
      t.num = line->num;
      t.name = line->name;
      t.brand = line->brand;
      t.model = line->model;
      t.unitOfMeasure = line->unitOfMeasure;
    }
    out->push_back(std::move(t));
  }
  rs.Close();
  return true;
}

// Unlike ProductText above, this puts the name first and the number in brackets.
QString Product(const QString& num, const QString& name) { return QStringLiteral("%1(编号 %2)").arg(name, num); }

TransitOutcome Travel(TransitOutcome::Kind kind, const QString& message, const QString& num = QString(),
                      const QString& name = QString()) {
  TransitOutcome o;
  o.kind = kind;
  o.message = message;
  o.num = num;
  o.name = name;
  return o;
}

// What a stock problem of a receipt or take-back is told.
TransitOutcome StockRefusal(const StockProblem& p, const PostingLine& m, const QString& failed) {
  using Kind = TransitOutcome::Kind;
  const QString product = failed + Product(m.num, m.name);
  switch (p.kind) {
    case StockProblem::Kind::Duplicated:
      return Travel(Kind::StockProblem,
                    product + QStringLiteral("在%1有多条相同的库存记录,请管理员合并这些库存记录.").arg(m.place), m.num,
                    m.name);
    case StockProblem::Kind::Unreadable:
      return Travel(Kind::StockProblem,
                    product + QStringLiteral("的库存数量\"%1\"不是有效的整数,请联系管理员核对.").arg(p.figure), m.num,
                    m.name);
    case StockProblem::Kind::Overflow:
      return Travel(Kind::StockProblem,
                    product + QStringLiteral("在%1的库存将超过 %2,不能记账.").arg(m.place).arg(kMaxQuantity), m.num,
                    m.name);
    default:
      return Travel(Kind::StockProblem, product + QStringLiteral("在%1的库存没能读取.").arg(m.place), m.num, m.name);
  }
}

// A receipt (签收) or a take-back (退回) of what is in transit, as one posting
// under the transfer document's row lock.
TransitOutcome Arrive(DbConnection& db, const QString& number, const std::vector<TransitQuantity>& quantities,
                      const BookingStamp& stamp, const QString& account, bool receipt) {
  using Kind = TransitOutcome::Kind;
  const QString verb = receipt ? QStringLiteral("签收") : QStringLiteral("退回");
  const QString failed = verb + QStringLiteral("失败,没有记账.\n");
  std::vector<TransitQuantity> wanted;
  for (const TransitQuantity& q : quantities) {
    if (q.quantity == 0) continue;
    const bool twice =
        std::any_of(wanted.begin(), wanted.end(), [&](const TransitQuantity& w) { return w.lineNo == q.lineNo; });
    if (q.quantity < 0 || !QuantityInRange(q.quantity) || twice)
      return Travel(Kind::BadQuantity, QStringLiteral("第 %1 行的%2数量必须是大于 0 的整数.").arg(q.lineNo).arg(verb));
    wanted.push_back(q);
  }
  // Nothing left after the filtering, including a request that was all zeros.
  if (wanted.empty()) return Travel(Kind::BadQuantity, QStringLiteral("请填写%1数量.").arg(verb));
  // Asked before the transaction: a failed probe would abort PostgreSQL's.
  if (!TransitAvailable(db)) return Travel(Kind::NoTransit, NoTransitText());

  const QString wantedNo = Trim(number);
  // told, transfer and transit are filled by the callbacks through reference captures. told holds
  // the message whenever a callback returns false.
  TransitOutcome told;
  Document transfer;
  std::vector<TransitLine> transit;
  Posting posting;
  // Runs inside Post's transaction before any line is written, and builds the posting's document
  // and lines from the transit rows as they are read there.
  posting.prepare = [&](RecordSet& rs, Posting& p) {
    QString error;
    switch (LoadDocument(rs, wantedNo, true, &transfer, &error)) {
      case DocumentStatus::Ok:
        break;
      case DocumentStatus::NotFound:
        told = Travel(Kind::NotFound, QStringLiteral("单据 %1 不存在.").arg(wantedNo));
        return false;
      default:
        told = Travel(Kind::Failed, failed + error);
        return false;
    }
    const DocumentHeader& h = transfer.header;
    if (h.kind != doc::kTransfer) {
      told = Travel(Kind::NotATransfer, QStringLiteral("单据 %1 不是调拨单.").arg(h.number));
      return false;
    }
    if (!ReadTransit(rs, transfer, &transit, &error)) {
      told = Travel(Kind::Failed, failed + error);
      return false;
    }
    // No transit rows means the transfer was booked in one step; otherwise something must still be
    // open across its lines.
    qint64 open = 0;
    for (const TransitLine& t : transit) open += t.InTransit();
    if (transit.empty() || open <= 0) {
      told = Travel(Kind::NothingInTransit,
                    transit.empty() ? QStringLiteral("调拨单 %1 调出时已一次调入,没有在途的货物.").arg(h.number)
                                    : QStringLiteral("调拨单 %1 已没有在途的货物.").arg(h.number));
      return false;
    }
    const QString source = h.place;
    const QString target = TransferTarget(h);
    // A receipt books into the target under the receipt project; a take-back books into the source
    // and keeps the transfer's own log as its project. Both refer to the transfer's number.
    p.document = receipt ? DocumentDraft{doc::kTransferReceipt,
                                         target,
                                         TransferReceiptProject(source),
                                         account,
                                         h.number,
                                         QString(),
                                         {}}
                         : DocumentDraft{doc::kTransferTakeBack, source, h.project, account, h.number, QString(), {}};
    // Each wanted line must exist and fit what is in transit now; for example, sent 10, received 4
    // and taken back 2 leaves 4, so a quantity of 5 is refused as OverTransit.
    for (const TransitQuantity& q : wanted) {
      const auto t =
          std::find_if(transit.begin(), transit.end(), [&](const TransitLine& l) { return l.lineNo == q.lineNo; });
      if (t == transit.end()) {
        told = Travel(Kind::BadQuantity, QStringLiteral("调拨单 %1 没有第 %2 行.").arg(h.number).arg(q.lineNo));
        return false;
      }
      if (q.quantity > t->InTransit()) {
        told = Travel(
            Kind::OverTransit,
            t->InTransit() > 0
                ? Product(t->num, t->name) + QStringLiteral("在途只有 %1,最多还能%2 %1.").arg(t->InTransit()).arg(verb)
                : Product(t->num, t->name) + QStringLiteral("已没有在途的数量."),
            t->num, t->name);
        return false;
      }
      PostingLine m = LineOf(t->num, t->name, t->brand, t->model, t->unitOfMeasure, receipt ? target : source);
      m.guard = StockGuard::Apply;
      // The delta is positive both ways: a take-back puts the goods back into the source.
      m.delta = q.quantity;
      // The goods arrive as a stock-in writes them; going back, the source
      // gets its row again should it be gone meanwhile.
      m.createIfMissing = true;
      if (receipt) {
        m.receiptStyle = true;
        m.ledger = LedgerWrite::Receipt;
        m.ledgerQuantity = q.quantity;
      } else {
        m.ledger = LedgerWrite::Issue;
        // The negative ledger quantity makes the take-back a red-ink issue row under the
        // transfer's log.
        m.ledgerQuantity = -q.quantity;
        m.log = h.project;
      }
      p.lines.push_back(std::move(m));
      // The new document's own line number is 0 here; the transfer's line goes in the last field.
      p.document.lines.push_back({0, t->num, t->name, t->brand, t->model, t->unitOfMeasure,
                                  receipt ? q.quantity : -q.quantity, receipt ? QString() : h.project, 0, t->lineNo});
    }
    return true;
  };
  // Every `t` is found here, because prepare already refused any unknown line. Zero changed rows
  // means the guarded update saw less in transit than asked.
  posting.finish = [&](RecordSet& rs, const QString&) {
    // Each line's own guard: of two bookings at once the one passing what is
    // in transit changes no row, and the whole posting rolls back.
    for (const TransitQuantity& q : wanted) {
      const auto t =
          std::find_if(transit.begin(), transit.end(), [&](const TransitLine& l) { return l.lineNo == q.lineNo; });
      if (!rs.OpenStatement(AddTransitStatement(receipt, transfer.header.number, q.lineNo, q.quantity))) {
        told = Travel(Kind::Failed, failed + rs.LastError(), t->num, t->name);
        return false;
      }
      const int changed = rs.RowsAffected();
      rs.Close();
      if (changed == 0) {
        told =
            Travel(Kind::OverTransit, Product(t->num, t->name) + QStringLiteral("的%1数量超过了在途的数量.").arg(verb),
                   t->num, t->name);
        return false;
      }
      if (changed != 1) {
        told = Travel(Kind::Failed, failed + QStringLiteral("在途记录没能写入(改动了 %1 行).").arg(changed), t->num,
                      t->name);
        return false;
      }
    }
    return true;
  };
  const PostOutcome o = Post(db, posting, stamp);
  if (o.Booked()) {
    TransitOutcome booked;
    booked.number = o.number;
    return booked;
  }
  // Failures in the two callbacks have already set told.
  if (o.step == PostOutcome::Step::Prepare || o.step == PostOutcome::Step::Finish) return told;
  if (o.kind == PostOutcome::Kind::Refused && !o.problems.empty())
    return StockRefusal(o.problems.front(), posting.lines[size_t(o.problems.front().line)], failed);
  if (o.step == PostOutcome::Step::Begin)
    return Travel(Kind::Failed, failed + QStringLiteral("无法开始数据库事务: ") + o.error);
  // Failures tied to one posting line name its product; the rest carry only the database error.
  if (o.line >= 0) {
    const PostingLine& m = posting.lines[size_t(o.line)];
    if (o.step == PostOutcome::Step::Stock && o.error.isEmpty())
      return Travel(
          Kind::Failed,
          failed + Product(m.num, m.name) + QStringLiteral("的库存没能写入(改动了 %1 行).").arg(o.changedRows), m.num,
          m.name);
    return Travel(Kind::Failed, failed + o.error, m.num, m.name);
  }
  return Travel(Kind::Failed, failed + o.error);
}

}  // namespace

QString TransferReceiptProject(const QString& source) { return kReceiptPrefix + source; }

// Sums sent − received − taken back over the lines; a one-step transfer has no lines, so it sums
// to 0 and Closed() is true.
qint64 TransferState::InTransit() const {
  qint64 open = 0;
  for (const TransitLine& l : lines) open += l.InTransit();
  return open;
}

bool TransferState::Closed() const { return InTransit() <= 0; }

// The table check comes first; the document is then loaded with false as the third argument
// (Arrive passes true). On success, st.number takes the stored number in place of the trimmed
// input.
TransferState ReadTransfer(DbConnection& db, const QString& number) {
  using Status = TransferState::Status;
  TransferState st;
  st.number = Trim(number);
  if (!TransitAvailable(db)) {
    st.status = Status::NoTransit;
    st.error = NoTransitText();
    return st;
  }
  RecordSet rs;
  rs.AttachConnection(db);
  Document d;
  switch (LoadDocument(rs, st.number, false, &d, &st.error)) {
    case DocumentStatus::Ok:
      break;
    case DocumentStatus::NotFound:
      st.status = Status::NotFound;
      st.error = QStringLiteral("单据 %1 不存在.").arg(st.number);
      return st;
    default:
      st.status = Status::Failed;
      return st;
  }
  if (d.header.kind != doc::kTransfer) {
    st.status = Status::NotATransfer;
    st.error = QStringLiteral("单据 %1 不是调拨单.").arg(st.number);
    return st;
  }
  st.number = d.header.number;
  st.source = d.header.place;
  st.target = TransferTarget(d.header);
  st.time = d.header.time;
  st.account = d.header.account;
  if (!ReadTransit(rs, d, &st.lines, &st.error)) {
    st.status = Status::Failed;
    return st;
  }
  // The presence of transit rows is what marks a two-step transfer.
  st.twoStep = !st.lines.empty();
  st.status = Status::Ok;
  return st;
}

std::optional<int> PendingTransferCount(DbConnection& db, const QString& target, QString* error) {
  // Without the table the count is 0, not nullopt.
  if (!TransitAvailable(db)) return 0;
  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.OpenStatement(PendingTransfersStatement(target))) {
    if (error) *error = rs.LastError();
    return std::nullopt;
  }
  // The statement returns one row with a single count column.
  const int count = int(Figure(rs, "pending"));
  rs.Close();
  return count;
}

// A receipt is Arrive with receipt = true.
TransitOutcome ReceiveTransfer(DbConnection& db, const QString& number, const std::vector<TransitQuantity>& quantities,
                               const BookingStamp& stamp, const QString& account) {
  return Arrive(db, number, quantities, stamp, account, true);
}

// A take-back is Arrive with receipt = false.
TransitOutcome TakeBackTransfer(DbConnection& db, const QString& number, const std::vector<TransitQuantity>& quantities,
                                const BookingStamp& stamp, const QString& account) {
  return Arrive(db, number, quantities, stamp, account, false);
}

SqlStatement TransitRowsStatement(const QString& number) {
  return {QStringLiteral("select line_no, sent, received, taken_back from diaobo_zt where doc_no = ? order by line_no"),
          {number}};
}

// Builds one multi-row insert for lines [first, min(size, first + kTransitRowsPerInsert)).
// received and taken_back are written as literal 0, so each row binds five values; for example, 3
// lines from first 0 give three tuples and 15 values.
SqlStatement InsertTransitRowsStatement(const QString& number, const QString& source, const QString& target,
                                        const std::vector<DocumentLine>& lines, size_t first) {
  SqlStatement s(
      QStringLiteral("insert into diaobo_zt (doc_no, line_no, source, target, sent, received, taken_back) values "));
  const size_t end = std::min(lines.size(), first + kTransitRowsPerInsert);
  for (size_t i = first; i < end; ++i) {
    if (i > first) s.text += QStringLiteral(", ");
    s.text += QStringLiteral("(?, ?, ?, ?, ?, 0, 0)");
    s.values << number << lines[i].lineNo << source << target << lines[i].quantity;
  }
  return s;
}

// The column name comes from a fixed pair, not from caller text. The placeholders bind quantity,
// number, lineNo, then quantity again for the guard.
SqlStatement AddTransitStatement(bool receipt, const QString& number, int lineNo, qint64 quantity) {
  // Only while that much is still in transit: never more arrives or goes back than was sent.
  const QString column = receipt ? QStringLiteral("received") : QStringLiteral("taken_back");
  return {QStringLiteral("update diaobo_zt set %1 = %1 + ? where doc_no = ? and line_no = ? and "
                         "sent - received - taken_back >= ?")
              .arg(column),
          {quantity, number, lineNo, quantity}};
}

// Counts distinct documents with at least one line still open; an empty target counts across all
// storerooms.
SqlStatement PendingTransfersStatement(const QString& target) {
  const QString open = QStringLiteral("sent - received - taken_back > 0");
  if (target.isEmpty())
    return {QStringLiteral("select count(distinct doc_no) as pending from diaobo_zt where ") + open};
  return {QStringLiteral("select count(distinct doc_no) as pending from diaobo_zt where target = ? and ") + open,
          {target}};
}

// Serial numbers start at 1 and follow the document's line order, independent of the stored line
// numbers.
QList<QStringList> TransferSheetRows(const Document& document) {
  QList<QStringList> rows;
  int serial = 0;
  for (const DocumentLine& l : document.lines)
    rows << QStringList{QString::number(++serial),  l.num, l.name, l.brand, l.model, l.unitOfMeasure,
                        QString::number(l.quantity)};
  return rows;
}

}  // namespace jxc

#include "ledger/receipt/receipt_booking.h"

#include "ledger/posting/posting.h"
#include "ledger/posting/quantity.h"
#include "ledger/receipt/product_codes.h"

namespace jxc {
namespace {

using Kind = ReceiptOutcome::Kind;

ReceiptOutcome Outcome(Kind kind, int line = -1, const QString& error = QString()) {
  ReceiptOutcome o;
  o.kind = kind;
  o.line = line;
  o.error = error;
  return o;
}

// Refusals that need no database: checked for every line before anything is sent.
ReceiptOutcome CheckLines(const std::vector<ReceiptLine>& lines) {
  for (int i = 0; i < int(lines.size()); ++i) {
    const ReceiptLine& line = lines[size_t(i)];
    const qint64 before = line.stockBefore.value_or(0);
    if (line.quantity < 1 || !QuantityInRange(line.quantity) || !QuantityInRange(before) ||
        before > kMaxQuantity - line.quantity)
      return Outcome(Kind::QuantityOutOfRange, i);
    if (line.place.isEmpty()) return Outcome(Kind::NoStoreroom, i);
  }
  return Outcome(Kind::Booked);
}

// What the posting's outcome means for the receipt.
ReceiptOutcome Told(const PostOutcome& o) {
  if (o.kind == PostOutcome::Kind::Refused && !o.problems.empty()) {
    const StockProblem& p = o.problems.front();
    switch (p.kind) {
      case StockProblem::Kind::AlreadyInStock:
        return Outcome(Kind::AlreadyInStock, p.line);
      case StockProblem::Kind::Duplicated:
        return Outcome(Kind::DuplicateStock, p.line);
      case StockProblem::Kind::Unreadable:
        return Outcome(Kind::BadStockFigure, p.line, p.figure);
      default:
        return Outcome(Kind::StockChanged, p.line);
    }
  }
  switch (o.step) {
    case PostOutcome::Step::Begin:
      return Outcome(Kind::BeginFailed, -1, o.error);
    case PostOutcome::Step::Lock:
    case PostOutcome::Step::Ledger:
      return Outcome(Kind::StatementFailed, o.line, o.error);
    case PostOutcome::Step::Stock:
      return Outcome(Kind::StatementFailed, o.line,
                     o.changedRows < 0 ? QStringLiteral("数据库没有报告改动的库存行数") : o.error);
    case PostOutcome::Step::Document:
      return Outcome(Kind::CommitFailed, -1, QStringLiteral("单据没能写入: ") + o.error);
    default:
      return Outcome(Kind::CommitFailed, -1, o.error);
  }
}

// A declared code that cannot be its product's, as the operator reads it.
ReceiptOutcome CodeRefusal(int line, const QString& code, const CodeWriteResult& r) {
  if (r.outcome == CodeWrite::Taken)
    return Outcome(Kind::CodeRefused, line, CodeTakenText(code, r.ownerNum, r.ownerName));
  return Outcome(Kind::CodeRefused, line, QStringLiteral("条码 %1 没能保存: %2").arg(code, r.error));
}

}  // namespace

ReceiptOutcome BookReceipt(DbConnection& db, const std::vector<ReceiptLine>& lines, const BookingStamp& stamp,
                           const QString& account, const std::vector<QString>& codes) {
  if (ReceiptOutcome refused = CheckLines(lines); !refused.Booked()) return refused;
  if (lines.empty()) return Outcome(Kind::Booked);

  struct Kept {
    int line;
    QString code;
  };
  std::vector<Kept> kept;
  for (size_t i = 0; i < lines.size() && i < codes.size(); ++i) {
    const QString code = NormalProductCode(codes[i]);
    if (code.isEmpty()) continue;
    if (const QString problem = ProductCodeProblem(code); !problem.isEmpty())
      return Outcome(Kind::CodeRefused, int(i), problem);
    kept.push_back({int(i), code});
  }
  // Asked before the transaction. Without the table the receipt is still
  // booked: the codes can be given once the database has it.
  QString note;
  if (!kept.empty() && !ProductCodesAvailable(db)) {
    note = QStringLiteral("条码没能保存: ") + CodeTableMissingText();
    kept.clear();
  }

  Posting posting;
  posting.document.kind = doc::kReceipt;
  posting.document.place = lines.front().place;
  posting.document.account = account;
  for (const ReceiptLine& l : lines) {
    PostingLine p = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.place);
    // A new product gets its row (none may exist), a product from stock is
    // written over the very figure of the lookup.
    p.guard = l.newProduct ? StockGuard::Create : StockGuard::Expect;
    p.expected = l.stockBefore;
    p.delta = l.quantity;
    p.receiptStyle = true;
    p.ledger = LedgerWrite::Receipt;
    p.ledgerQuantity = l.quantity;
    posting.lines.push_back(std::move(p));
    posting.document.lines.push_back(
        {0, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, QString(), 0, 0});
  }
  // The codes last, after the stock and the document: a refused one rolls
  // back the whole receipt.
  int codeAt = -1;
  CodeWriteResult written;
  if (!kept.empty())
    posting.finish = [&](RecordSet& rs, const QString&) {
      for (size_t k = 0; k < kept.size(); ++k) {
        const ReceiptLine& l = lines[size_t(kept[k].line)];
        written = WriteProductCode(rs, kept[k].code, l.num, l.name);
        if (written.outcome != CodeWrite::Saved) {
          codeAt = int(k);
          return false;
        }
      }
      return true;
    };
  const PostOutcome posted = Post(db, posting, stamp);
  if (codeAt >= 0 && posted.step == PostOutcome::Step::Finish) {
    const Kept& k = kept[size_t(codeAt)];
    const ReceiptLine& l = lines[size_t(k.line)];
    // Refused by the database (another client gave the code at this
    // moment): told by its owner now that the transaction is over.
    if (written.outcome == CodeWrite::Failed) written = CodeWriteFailure(db, k.code, l.num, l.name, written.error);
    if (written.outcome == CodeWrite::Saved) written = {CodeWrite::Failed, {}, {}, QStringLiteral("请重试")};
    return CodeRefusal(k.line, k.code, written);
  }
  if (!posted.Booked()) return Told(posted);
  ReceiptOutcome booked = Outcome(Kind::Booked);
  booked.documentNumber = posted.number;
  booked.note = note;
  return booked;
}

}  // namespace jxc

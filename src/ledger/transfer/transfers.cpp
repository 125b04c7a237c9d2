#include "ledger/transfer/transfers.h"

#include "db/db_access.h"
#include "ledger/accounts/storerooms.h"
#include "ledger/posting/posting.h"
#include "ledger/posting/quantity.h"

namespace jxc {
namespace {

using Kind = TransferOutcome::Kind;

const QString kLogPrefix = QStringLiteral("调拨至");

QString NotBooked() { return QStringLiteral("调拨失败,本次调拨没有记账.\n"); }

QString ProductText(const QString& num, const QString& name) {
  return QStringLiteral("商品编号 %1(%2)").arg(num, name);
}

TransferOutcome Refuse(Kind kind, const QString& message) {
  TransferOutcome o;
  o.kind = kind;
  o.message = message;
  return o;
}

TransferOutcome About(Kind kind, const TransferLine& line, const QString& message) {
  TransferOutcome o = Refuse(kind, NotBooked() + ProductText(line.num, line.name) + message);
  o.num = line.num;
  o.name = line.name;
  return o;
}

bool InRange(const TransferLine& line) {
  return line.quantity > 0 && QuantityInRange(line.quantity) && QuantityInRange(line.stockBefore) &&
         line.quantity <= line.stockBefore;
}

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

// What the posting's outcome means for the transfer. Posting line 2i is
// line i leaving the source, 2i + 1 the same line arriving in the target.
TransferOutcome Told(const PostOutcome& o, const std::vector<TransferLine>& lines, const QString& source,
                     const QString& target) {
  if (o.kind == PostOutcome::Kind::Refused && !o.problems.empty()) {
    const StockProblem& p = o.problems.front();
    const TransferLine& line = lines[size_t(p.line / 2)];
    const QString& place = p.line % 2 == 0 ? source : target;
    switch (p.kind) {
      case StockProblem::Kind::Duplicated:
        return Duplicated(line, place);
      case StockProblem::Kind::Unreadable:
        return Unreadable(line, place, p.figure);
      case StockProblem::Kind::Overflow:
        return About(Kind::Overflow, line,
                     QStringLiteral(" 在%1的库存将超过 %2,不能调拨.").arg(target).arg(kMaxQuantity));
      default:
        return About(Kind::Conflict, line,
                     QStringLiteral(" 的库存已被其他操作员改动,或该产品已不在%1.\n"
                                    "请重新查询库存,删除调拨栏内的该产品后重新添加.")
                         .arg(source));
    }
  }
  const TransferLine* line = o.line >= 0 ? &lines[size_t(o.line / 2)] : nullptr;
  const bool arriving = o.line >= 0 && o.line % 2 == 1;
  switch (o.step) {
    case PostOutcome::Step::Begin:
      return Refuse(Kind::Failed, NotBooked() + QStringLiteral("无法开始数据库事务: ") + o.error);
    case PostOutcome::Step::Lock:
      return About(Kind::Failed, *line, QStringLiteral(" 的库存没能锁定: ") + o.error);
    case PostOutcome::Step::Stock:
      if (o.changedRows < 0 && !arriving)
        return About(Kind::Failed, *line, QStringLiteral(" 的库存没能写入: 数据库没有报告改动的库存行数"));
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
    default:
      return Refuse(Kind::Failed, NotBooked() + QStringLiteral("数据库未能提交: ") + o.error);
  }
}

}  // namespace

QString TransferLog(const QString& target) { return kLogPrefix + target; }

QString TransferTarget(const DocumentHeader& header) {
  if (header.kind != doc::kTransfer || !header.project.startsWith(kLogPrefix)) return QString();
  return header.project.mid(kLogPrefix.size());
}

TransferOutcome BookTransfer(DbConnection& db, const QString& source, const QString& target,
                             const std::vector<TransferLine>& lines, const BookingStamp& stamp,
                             const QString& account) {
  if (source.isEmpty()) return Refuse(Kind::NoSource, QStringLiteral("请选择调出库房."));
  if (target.isEmpty()) return Refuse(Kind::UnknownTarget, QStringLiteral("请选择调入库房."));
  if (target == source) return Refuse(Kind::SameStoreroom, QStringLiteral("调入库房不能与调出库房相同."));
  if (lines.empty()) return Refuse(Kind::NoLines, QStringLiteral("调拨栏内没有产品."));
  for (const TransferLine& line : lines)
    if (!InRange(line)) return About(Kind::Refused, line, QStringLiteral(": 调拨数量大于库存,不能调拨."));

  RecordSet rs;
  rs.AttachConnection(db);
  // Both asked before the transaction: a failed statement would abort PostgreSQL's.
  const std::optional<QStringList> known = Storerooms(rs);
  if (!known) return Refuse(Kind::Failed, NotBooked() + QStringLiteral("无法读取库房列表: ") + rs.LastError());
  if (!known->contains(target))
    return Refuse(Kind::UnknownTarget, QStringLiteral("调入库房\"%1\"不是已有的库房.").arg(target));

  // Each line leaves the source as a stock-out does (over the figure of the
  // search) and arrives in the target as a receipt does (read under the lock;
  // a product new there gets its row).
  const QString log = TransferLog(target);
  Posting posting;
  posting.document.kind = doc::kTransfer;
  posting.document.place = source;
  posting.document.project = log;
  posting.document.account = account;
  for (const TransferLine& l : lines) {
    PostingLine out = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, source);
    out.guard = StockGuard::Expect;
    out.expected = l.stockBefore;
    out.delta = -l.quantity;
    out.ledger = LedgerWrite::Issue;
    out.ledgerQuantity = l.quantity;
    out.log = log;
    PostingLine in = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, target);
    in.guard = StockGuard::Apply;
    in.delta = l.quantity;
    in.createIfMissing = true;
    in.receiptStyle = true;
    in.ledger = LedgerWrite::Receipt;
    in.ledgerQuantity = l.quantity;
    posting.lines.push_back(std::move(out));
    posting.lines.push_back(std::move(in));
    posting.document.lines.push_back({0, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, log, 0, 0});
  }
  const PostOutcome posted = Post(db, posting, stamp);
  if (!posted.Booked()) return Told(posted, lines, source, target);
  TransferOutcome booked;
  booked.number = posted.number;
  return booked;
}

QList<QStringList> TransferSheetRows(const Document& document) {
  QList<QStringList> rows;
  int serial = 0;
  for (const DocumentLine& l : document.lines)
    rows << QStringList{QString::number(++serial),  l.num, l.name, l.brand, l.model, l.unitOfMeasure,
                        QString::number(l.quantity)};
  return rows;
}

}  // namespace jxc

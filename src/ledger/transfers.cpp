/*
 * Books a stock transfer from one storeroom to another as one database transaction, and turns
 * transfer documents into sheet rows. BookTransfer checks its arguments and confirms the target is
 * a known storeroom. It then starts the transaction and takes every stock lock in key order before
 * writing anything. Each line goes through Issue, which lowers the source's row and writes an
 * issue row, and then through Receive, which raises or creates the target's row and writes a
 * receipt row. A document is written last, only when the document tables exist. Any failure
 * returns an outcome before Commit. TransferLog and TransferTarget encode the target in a
 * document's project text and read it back.
 */
#include "ledger/transfers.h"

#include "db/db_access.h"
#include "ledger/issue_statements.h"
#include "ledger/quantity.h"
#include "ledger/receipt_statements.h"
#include "ledger/stock_locks.h"
#include "ledger/storerooms.h"

namespace jxc {
namespace {

using Kind = TransferOutcome::Kind;

// Shared by TransferLog and TransferTarget, so a project text written by one is recognised by the
// other.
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

// Puts the not-booked text and the product's number and name before the message, and copies num
// and name into the outcome so the caller can point at the line.
TransferOutcome About(Kind kind, const TransferLine& line, const QString& message) {
  TransferOutcome o = Refuse(kind, NotBooked() + ProductText(line.num, line.name) + message);
  o.num = line.num;
  o.name = line.name;
  return o;
}

// A line passes only with a positive quantity, both figures within QuantityInRange, and a quantity
// no larger than the stock it was read with: quantity 5 against stockBefore 3 is refused, 3
// against 3 passes.
bool InRange(const TransferLine& line) {
  return line.quantity > 0 && QuantityInRange(line.quantity) && QuantityInRange(line.stockBefore) &&
         line.quantity <= line.stockBefore;
}

// One lock a transfer takes: the source's stock rows, the target's
// declaration lock (a product may be new there) and then its rows.
struct LockItem {
  QString num, name, place;
  bool declares = false;
};

// The stock rows of the product in the storeroom, as stored text.
struct Stored {
  bool ok = false;
  int rows = 0;
  QString figure;
  QString error;
};

// ok is false only when the statement fails to open. rows counts every matching row, and figure is
// read only when there is at least one, so zero rows leaves it empty.
Stored ReadStored(RecordSet& rs, const QString& num, const QString& name, const QString& place) {
  Stored s;
  if (!rs.OpenStatement(stockout::StoredStockStatement(num, name, place))) {
    s.error = rs.LastError();
    return s;
  }
  s.ok = true;
  s.rows = rs.RecordCount();
  if (s.rows > 0) rs.ReadText(QStringLiteral("quantity"), s.figure);
  rs.Close();
  return s;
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

// The source's update changed no row: a figure no reader takes and several
// rows are named as such, anything else is another client's booking.
TransferOutcome SourceUnchanged(RecordSet& rs, const TransferLine& line, const QString& source) {
  // Reads again to tell the causes apart. A failed read, no row, or one row with a readable figure
  // all end as a Conflict.
  const Stored s = ReadStored(rs, line.num, line.name, source);
  if (s.ok && s.rows > 1) return Duplicated(line, source);
  if (s.ok && s.rows == 1 && !StrictQuantity(s.figure)) return Unreadable(line, source, s.figure);
  return About(
      Kind::Conflict, line,
      QStringLiteral(" 的库存已被其他操作员改动,或该产品已不在%1.\n请重新查询库存,删除调拨栏内的该产品后重新添加.")
          .arg(source));
}

// The record set is closed whether or not the statement succeeded, so each statement starts on a
// closed set.
bool Send(RecordSet& rs, const SqlStatement& statement, QString* error) {
  const bool ok = rs.OpenStatement(statement);
  if (!ok) *error = rs.LastError();
  rs.Close();
  return ok;
}

// Takes the stock out of the source and writes the issue row.
TransferOutcome Issue(RecordSet& rs, const TransferLine& line, const QString& source, const QString& log,
                      const QString& time) {
  // With stockBefore 10 and quantity 3, the statement gets the new figure 7 and the figure read
  // earlier, 10. The row count that follows decides whether that earlier figure still stood.
  if (!rs.OpenStatement(stockout::UpdateStockStatement(line.stockBefore - line.quantity, line.num, line.name, source,
                                                       line.stockBefore)))
    return About(Kind::Failed, line, QStringLiteral(" 的库存没能写入: ") + rs.LastError());
  const int changed = rs.RowsAffected();
  rs.Close();
  // The count is checked before the issue row is written, so an issue row is written only after
  // exactly one stock row changed.
  if (changed == 0) return SourceUnchanged(rs, line, source);
  if (changed > 1) return Duplicated(line, source);
  // A negative count means the database gave no count, and that is not taken as success.
  if (changed < 0) return About(Kind::Failed, line, QStringLiteral(" 的库存没能写入: 数据库没有报告改动的库存行数"));
  QString error;
  if (!Send(rs,
            stockout::InsertIssueStatement(line.num, line.name, line.brand, line.model, line.unitOfMeasure,
                                           line.quantity, time, source, log),
            &error))
    return About(Kind::Failed, line, QStringLiteral(" 的出库记录没能写入: ") + error);
  // The caller treats a default outcome as booked and goes on.
  return {};
}

// Raises the target's stock (a new row for a product new there) and writes
// the receipt row, both as a stock-in writes them.
TransferOutcome Receive(RecordSet& rs, const TransferLine& line, const QString& target, const QString& time) {
  ReceiptLine in;
  in.num = line.num;
  in.name = line.name;
  in.brand = line.brand;
  in.model = line.model;
  in.unitOfMeasure = line.unitOfMeasure;
  in.quantity = line.quantity;
  in.place = target;
  // Read under the declaration and row locks: the figure stays as read.
  const Stored s = ReadStored(rs, line.num, line.name, target);
  if (!s.ok) return About(Kind::Failed, line, QStringLiteral(" 的库存没能读取: ") + s.error);
  if (s.rows > 1) return Duplicated(line, target);
  SqlStatement stock;
  if (s.rows == 0) {
    stock = NewStockRowStatement(in, time);
  } else {
    // A row without a figure holds nothing yet, as a stock-in treats it.
    if (!s.figure.trimmed().isEmpty()) {
      const std::optional<qint64> figure = StrictQuantity(s.figure);
      if (!figure) return Unreadable(line, target, s.figure);
      in.stockBefore = *figure;
    }
    // Written as before > max - quantity so the test itself cannot overflow: before 5 and quantity
    // 3 pass whenever 5 is at most kMaxQuantity - 3, and then 8 is written.
    const qint64 before = in.stockBefore.value_or(0);
    if (before > kMaxQuantity - line.quantity)
      return About(Kind::Overflow, line,
                   QStringLiteral(" 在%1的库存将超过 %2,不能调拨.").arg(target).arg(kMaxQuantity));
    stock = StockUpdateStatement(in, before + line.quantity, time);
  }
  if (!rs.OpenStatement(stock)) return About(Kind::Failed, line, QStringLiteral(" 的库存没能写入: ") + rs.LastError());
  const int changed = rs.RowsAffected();
  rs.Close();
  // Exactly one row must change, for the insert of a new row as for the update.
  if (changed != 1)
    return About(Kind::Failed, line, QStringLiteral(" 在%1的库存没能写入(改动了 %2 行).").arg(target).arg(changed));
  QString error;
  if (!Send(rs, ReceiptLedgerStatement(in, time), &error))
    return About(Kind::Failed, line, QStringLiteral(" 的入库记录没能写入: ") + error);
  return {};
}

}  // namespace

QString TransferLog(const QString& target) { return kLogPrefix + target; }

QString TransferTarget(const DocumentHeader& header) {
  // Anything but a transfer document whose project starts with the prefix yields an empty target;
  // otherwise the text after the prefix is the target.
  if (header.kind != doc::kTransfer || !header.project.startsWith(kLogPrefix)) return QString();
  return header.project.mid(kLogPrefix.size());
}

TransferOutcome BookTransfer(DbConnection& db, const QString& source, const QString& target,
                             const std::vector<TransferLine>& lines, const BookingStamp& stamp,
                             const QString& account) {
  // These checks need no database, and they run in this order, so the first one that fails decides
  // the kind.
  if (source.isEmpty()) return Refuse(Kind::NoSource, QStringLiteral("请选择调出库房."));
  if (target.isEmpty()) return Refuse(Kind::UnknownTarget, QStringLiteral("请选择调入库房."));
  if (target == source) return Refuse(Kind::SameStoreroom, QStringLiteral("调入库房不能与调出库房相同."));
  if (lines.empty()) return Refuse(Kind::NoLines, QStringLiteral("调拨栏内没有产品."));
  // One line out of range refuses the whole transfer.
  for (const TransferLine& line : lines)
    if (!InRange(line)) return About(Kind::Refused, line, QStringLiteral(": 调拨数量大于库存,不能调拨."));

  RecordSet rs;
  rs.AttachConnection(db);
  // Both asked before the transaction: a failed statement would abort PostgreSQL's.
  const std::optional<QStringList> known = Storerooms(rs);
  if (!known) return Refuse(Kind::Failed, NotBooked() + QStringLiteral("无法读取库房列表: ") + rs.LastError());
  if (!known->contains(target))
    return Refuse(Kind::UnknownTarget, QStringLiteral("调入库房\"%1\"不是已有的库房.").arg(target));
  const bool documents = DocumentsAvailable(db);

  TransactionGuard transaction(db);
  if (!transaction.Active())
    return Refuse(Kind::Failed, NotBooked() + QStringLiteral("无法开始数据库事务: ") + db.LastError());

  // Every lock first, in the key order every booking keeps; for the target
  // the declaration lock before its row lock, as both are of the same key.
  std::vector<LockItem> locks;
  // Each line yields three locks: one on the source's rows, and a declaration lock and a row lock
  // on the target.
  locks.reserve(lines.size() * 3);
  // For lines A and B the order is: source A, source B, then target declaration A, target row A,
  // declaration B, row B. The lambda hands LockInKeyOrder the declares flag of each item.
  for (const TransferLine& l : lines) locks.push_back({l.num, l.name, source, false});
  for (const TransferLine& l : lines) {
    locks.push_back({l.num, l.name, target, true});
    locks.push_back({l.num, l.name, target, false});
  }
  QString error;
  const int refused = LockInKeyOrder(
      rs, locks, [](const LockItem& l) { return l.declares; }, &error);
  // A non-negative result is the index of the lock that could not be taken. Only its num and name
  // are known, so a TransferLine is built from them for the message.
  if (refused >= 0) {
    const LockItem& l = locks[size_t(refused)];
    return About(Kind::Failed, {l.num, l.name, {}, {}, {}, 0, 0}, QStringLiteral(" 的库存没能锁定: ") + error);
  }

  const QString log = TransferLog(target);
  for (const TransferLine& line : lines) {
    // Issue runs before Receive for each line. The first line that fails stops the loop, and its
    // outcome is returned before Commit.
    if (TransferOutcome o = Issue(rs, line, source, log, stamp.ledgerText); !o.Booked()) return o;
    if (TransferOutcome o = Receive(rs, line, target, stamp.ledgerText); !o.Booked()) return o;
  }
  TransferOutcome booked;
  // Without the document tables, the stock and ledger rows are still committed, and the outcome
  // carries no document number.
  if (documents) {
    DocumentDraft draft;
    draft.kind = doc::kTransfer;
    draft.place = source;
    draft.project = log;
    draft.account = account;
    for (const TransferLine& l : lines)
      draft.lines.push_back({0, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, log, 0, 0});
    if (!WriteDocument(rs, draft, stamp, &booked.number, &error))
      return Refuse(Kind::Failed, NotBooked() + QStringLiteral("单据没能写入: ") + error);
  }
  if (!transaction.Commit())
    return Refuse(Kind::Failed, NotBooked() + QStringLiteral("数据库未能提交: ") + db.LastError());
  return booked;
}

QList<QStringList> TransferSheetRows(const Document& document) {
  QList<QStringList> rows;
  // Rows are numbered from 1, in the document's line order.
  int serial = 0;
  for (const DocumentLine& l : document.lines)
    rows << QStringList{QString::number(++serial),  l.num, l.name, l.brand, l.model, l.unitOfMeasure,
                        QString::number(l.quantity)};
  return rows;
}

}  // namespace jxc

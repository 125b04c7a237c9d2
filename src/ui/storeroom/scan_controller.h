#pragma once
// What the scanning pages (产品出库, 采购入库, 库存调拨, 库存盘点) share around
// "扫码": the field, the look-up of a scanned code in a storeroom through the
// workspace with the refusals every page gives alike, and the line the next
// "*n" sets. A page derives from it and says only what differs: where a scan
// looks (or why it takes none now), what a known product does to its lines,
// what "*n" does to a line; an unknown code is refused unless the page offers
// more.
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "ledger/posting/quantity.h"
#include "ledger/receipt/product_codes.h"
#include "ui/common/scan_field.h"
#include "ui/storeroom/stock_quantity.h"

class QWidget;

namespace jxc {

class ElasticLayout;
class Workspace;

// "name × quantity": a scan's answer once its line holds the quantity.
ScanReply PiecesReply(const QString& name, qint64 quantity);

// What the status line tells of a committed booking: "出库单 CK20261214-0002
// 已记账" with a "查看" link to the document (rich text), or only what was
// booked ("出库已记账") where the database keeps no documents (`number` "").
QString BookedStatusText(const QString& kindCode, const QString& number);
// The document a "查看" link of BookedStatusText names; "" for another link.
QString LinkedDocument(const QString& link);

class ScanController : public ScanTarget {
 public:
  ScanField* scanField() const { return scan_; }

  // A code: looked up where the page scans, then handed to the page.
  ScanReply CodeScanned(const QString& code) final;
  // "*n": refused before any scan, else handed to the page for the last scanned line.
  ScanReply QuantityTyped(const QString& typed) final;

  // The status line tells of a committed booking (BookedStatusText).
  void ShowBooked(const QString& kindCode, const QString& number);

 protected:
  // Where a scan looks its code up, or why the page takes no scan now.
  struct ScanPlace {
    QString storeroom;
    QString refusal;  // "" when the page takes the scan
  };
  static ScanPlace ScanIn(const QString& storeroom) { return {storeroom, QString()}; }
  static ScanPlace NoScan(const QString& refusal) { return {QString(), refusal}; }

  explicit ScanController(Workspace& workspace) : workspace_(workspace) {}
  ~ScanController() override = default;

  // Makes "扫码" on `page` at the rectangles given (the page's coordinates);
  // disabled for an operator who may not do what the page books.
  void MakeScanField(QWidget* page, const QRect& caption, const QRect& field, const QRect& status, bool enabled = true);
  // In a page that grows, the caption and the field keep to the bottom-left
  // corner and the status line takes the room that grows to the right.
  void FollowBottomEdge(ElasticLayout& fit) const;
  // Gives the field the focus; false (and nothing done) while it is disabled.
  bool TakeScanFocus() const;
  // Its "查看" link of a booked document was clicked: `open` gets the number.
  void OnDocumentLink(std::function<void(const QString&)> open);
  // The list was emptied or booked: what the status line said of its lines is stale.
  void ClearScanStatus();
  // The status line still refuses an unknown code: cleared once that code
  // is known (a product was declared with it meanwhile).
  void RecheckUnknownCode();

  // The line "*n" sets: the one the last scan added to or made; -1 for none.
  int LastScanned() const { return lastScanned_; }
  void Scanned(int line) { lastScanned_ = line; }
  void ForgetScanned() { lastScanned_ = -1; }
  // Line `line` left the list: the lines after it move up one.
  void ScannedLineRemoved(int line);

  // --- what each page says ---------------------------------------------------
  virtual ScanPlace WhereToScan() = 0;
  // A code the database knows, looked up in `storeroom`.
  virtual ScanReply KnownCode(const QString& code, const ScannedProduct& product, const QString& storeroom) = 0;
  // A code it knows neither as a code nor as a product number.
  virtual ScanReply UnknownCode(const QString& code, const QString& storeroom);
  virtual int ScanLineCount() const = 0;
  // "*typed" for `line`, the last scanned one, still listed.
  virtual ScanReply TypedForLine(int line, const QString& typed) = 0;

  // --- goods taken out of stock (产品出库, 库存调拨) -----------------------------
  // Their lists hold one line per product (IssueLine, TransferLine), each
  // within the stock figure the line was taken at.

  // A scan of `product`, stocked in the storeroom: one more piece on its line
  // (`show(i)` shows line i's quantity), else a line of one piece that
  // `start(stock)` makes and lists.
  template <typename Line, typename Show, typename Start>
  ScanReply TakePiece(std::vector<Line>& lines, const ScannedProduct& product, Show show, Start start) {
    const auto listed = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.num == product.num; });
    if (listed != lines.end()) {
      if (const QString refusal = TakeFromStockRefusal(listed->quantity + 1, listed->stockBefore, listed->num,
                                                       listed->name, QString::number(listed->stockBefore));
          !refusal.isEmpty())
        return ScanReply::Refused(refusal);
      ++listed->quantity;
      const int i = int(listed - lines.begin());
      show(i);
      Scanned(i);
      return PiecesReply(listed->name, listed->quantity);
    }
    const std::optional<qint64> stock = StrictQuantity(product.stockText);
    if (const QString refusal = TakeFromStockRefusal(1, stock, product.num, product.name, product.stockText);
        !refusal.isEmpty())
      return ScanReply::Refused(refusal);
    start(*stock);
    Scanned(int(lines.size()) - 1);
    return PiecesReply(product.name, 1);
  }

  // "*typed" on line i: its quantity, within its stock. `badQuantity`
  // answers a text that is no quantity.
  template <typename Line, typename Show>
  ScanReply SetPieces(std::vector<Line>& lines, int i, const QString& typed, const QString& badQuantity, Show show) {
    Line& line = lines[size_t(i)];
    if (const QString refusal = TypedFromStockRefusal(typed, line.stockBefore, line.num, line.name, badQuantity);
        !refusal.isEmpty())
      return ScanReply::Refused(refusal);
    line.quantity = WholeNumber(typed).value_or(0);
    show(i);
    return PiecesReply(line.name, line.quantity);
  }

 private:
  Workspace& workspace_;
  ScanField* scan_ = nullptr;
  int lastScanned_ = -1;
  // The last code refused as unknown and where it was looked up.
  QString unknownCode_, unknownPlace_;
};

}  // namespace jxc

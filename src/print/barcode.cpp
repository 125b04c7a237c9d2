/*
 * Turns text into a libzint symbol and paints its bars with a QPainter. Encode builds the symbol
 * and its vector layout, held by a unique_ptr that frees it with ZBarcode_Delete; CanEncode and
 * DrawBarcode both go through it, and DrawBarcode scales the layout's rectangles into the target.
 */
#include "print/barcode.h"

#include <zint.h>

#include <QPainter>
#include <memory>

namespace jxc {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Returns null for empty data, a failed allocation, an encoding error or a failed vector layout;
// zint results below ZINT_ERROR, which are warnings, still count as success.
Symbol Encode(const QString& data, Symbology symbology) {
  if (data.isEmpty()) return nullptr;
  Symbol symbol(ZBarcode_Create());
  if (!symbol) return nullptr;
  symbol->symbology = symbology == Symbology::Code128 ? BARCODE_CODE128 : BARCODE_QRCODE;
  symbol->input_mode = UNICODE_MODE;
  symbol->show_hrt = 0;  // the label prints the number as text itself
  // The blank margins scanners need around the symbol belong to its area.
  symbol->output_options |= BARCODE_QUIET_ZONES;
  const QByteArray utf8 = data.toUtf8();
  if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size())) >=
      ZINT_ERROR)
    return nullptr;
  if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) return nullptr;
  return symbol;
}

}  // namespace

bool CanEncode(const QString& data, Symbology symbology) {
  // Code 128 accepts only printable ASCII here, 0x20 to 0x7e, and anything else is refused before
  // zint is asked.
  if (symbology == Symbology::Code128)
    for (const QChar c : data)
      if (c.unicode() > 0x7e || c.unicode() < 0x20) return false;
  return Encode(data, symbology) != nullptr;
}

bool DrawBarcode(QPainter& painter, const QRectF& target, const QString& data, Symbology symbology) {
  if (symbology == Symbology::Code128 && !CanEncode(data, symbology)) return false;
  const Symbol symbol = Encode(data, symbology);
  if (!symbol) return false;
  const zint_vector& v = *symbol->vector;
  if (v.width <= 0 || v.height <= 0) return false;
  QRectF area = target;
  // Each axis scales on its own, so a 100 by 20 symbol in a 200 by 50 rectangle gets sx 2 and sy
  // 2.5.
  double sx = area.width() / v.width;
  double sy = area.height() / v.height;
  if (symbology == Symbology::QrCode) {
    // Modules stay square.
    sx = sy = std::min(sx, sy);
    // With 25 by 25 modules in a 100 by 60 target, both scales become 2.4 and a 60 by 60 area is
    // centred in the target.
    area = QRectF(0, 0, v.width * sx, v.height * sy);
    area.moveCenter(target.center());
  }
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
    if (r->colour != -1) continue;  // only the bars; white spaces stay paper
    painter.drawRect(QRectF(area.left() + r->x * sx, area.top() + r->y * sy, r->width * sx, r->height * sy));
  }
  painter.restore();
  return true;
}

}  // namespace jxc

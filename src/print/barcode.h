#pragma once
// Barcodes drawn with libzint: Code 128 for product and document numbers,
// QR for the optional second symbol of a label. Drawn as vectors, so a PDF
// and a printer get sharp bars at any size.
#include <QRectF>
#include <QString>

class QPainter;

namespace jxc {

enum class Symbology { Code128, QrCode };

// Draws `data` as a symbol filling `target` (bars stretched to its width,
// QR kept square and centred), without the human-readable text. False when
// the symbol cannot encode the data (Code 128 takes ASCII only); nothing is
// drawn then.
bool DrawBarcode(QPainter& painter, const QRectF& target, const QString& data, Symbology symbology);

// Whether the data can be drawn as that symbol.
bool CanEncode(const QString& data, Symbology symbology);

}  // namespace jxc

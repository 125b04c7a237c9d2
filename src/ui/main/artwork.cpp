/*
 * Paints the client's pictures onto transparent pixmaps: a gradient logo with waves, cartons and
 * two lines of text; square home buttons whose colours and emblem follow HomeArt; and a divider
 * that fades at both ends. Small helpers draw cartons, arrows, a ruled sheet and a lens with the
 * colours they are given. Button emblems are laid out on a 110-unit grid and scaled to the
 * requested side. The transform is reset before the caption is drawn in plain pixels.
 */
#include "ui/main/artwork.h"
#include "jxc_version.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace jxc {
namespace {

// The application's own font: already resolved for the windows' texts, so the
// pictures cost no further font look-up at start-up.
QFont ArtFont(int pixelSize, bool bold) {
  QFont f;
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// A stack of three cartons: the storeroom.
void DrawCartons(QPainter& p, QRectF box, const QColor& face, const QColor& edge) {
  // Splits the box into a 2×2 grid: two cartons on the bottom row and one centred above,
  // straddling their seam. The 1 px shrink leaves a gap between neighbours.
  const qreal w = box.width() / 2.0, h = box.height() / 2.0;
  const QRectF cells[] = {
      {box.left(), box.top() + h, w - 1, h - 1},
      {box.left() + w, box.top() + h, w - 1, h - 1},
      {box.left() + w / 2, box.top(), w - 1, h - 1},
  };
  for (const QRectF& c : cells) {
    p.setPen(QPen(edge, 1.2));
    p.setBrush(face);
    p.drawRect(c);
    // A tape line runs down from the top centre of each carton, 35% of its height.
    p.drawLine(QPointF(c.center().x(), c.top()), QPointF(c.center().x(), c.top() + c.height() * 0.35));
  }
}

void DrawArrow(QPainter& p, QPointF from, QPointF to, const QColor& color, qreal width) {
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(from, to);
  // The line points back from the tip, so its copies turned ±35° form the two barbs, each 2.6 pen
  // widths long; width 6 gives 15.6 px barbs.
  const QLineF line(to, from);
  QLineF a = line;
  a.setLength(width * 2.6);
  a.setAngle(line.angle() + 35);
  QLineF b = line;
  b.setLength(width * 2.6);
  b.setAngle(line.angle() - 35);
  p.drawLine(a);
  p.drawLine(b);
}

void DrawSheet(QPainter& p, QRectF r, const QColor& ink) {
  p.setPen(QPen(ink, 1.5));
  p.setBrush(Qt::white);
  p.drawRoundedRect(r, 3, 3);
  for (int i = 1; i <= 4; ++i) {
    // Rules at 1/5.5 to 4/5.5 of the height leave more margin below the last rule than above the
    // first.
    const qreal y = r.top() + r.height() * i / 5.5;
    p.drawLine(QPointF(r.left() + 6, y), QPointF(r.right() - 6, y));
  }
}

void DrawLens(QPainter& p, QPointF centre, qreal radius, const QColor& ink) {
  p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawEllipse(centre, radius, radius);
  // The handle starts just outside the rim at the lower right (0.72·√2 ≈ 1.02 radius) and reaches
  // 0.8 radius further on each axis.
  const QPointF handleFrom = centre + QPointF(radius * 0.72, radius * 0.72);
  p.drawLine(handleFrom, handleFrom + QPointF(radius * 0.8, radius * 0.8));
}

}  // namespace

QStringList ChineseFontFamilies() {
  return {QStringLiteral("SimSun"),
          QStringLiteral("宋体"),
          QStringLiteral("NSimSun"),
          QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("Noto Serif CJK SC"),
          QStringLiteral("WenQuanYi Zen Hei"),
          QStringLiteral("Sans Serif")};
}

QPixmap LogoPixmap(int width, int height) {
  QPixmap pm(width, height);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, QColor(0x2f, 0x7f, 0xc8));
  g.setColorAt(1, QColor(0x12, 0x4a, 0x8a));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 8, 8);
  // Water waves under the mountain: 澜 and 岳.
  p.setPen(QPen(QColor(255, 255, 255, 90), 2));
  // Two waves 6 px apart near the bottom edge. Each 16 px step is one crest and one trough, and
  // the waves stop at the right margin.
  for (int i = 0; i < 2; ++i) {
    QPainterPath wave;
    const qreal y = height - 10 - i * 6;
    wave.moveTo(6, y);
    for (qreal x = 6; x < width - 6; x += 16) {
      wave.quadTo(x + 4, y - 4, x + 8, y);
      wave.quadTo(x + 12, y + 4, x + 16, y);
    }
    p.drawPath(wave);
  }
  // The cartons take a square of side height − 26 at the left, and the text uses the room to its
  // right. Height 80 gives 54 px cartons and text from x 68.
  const qreal s = height - 26;
  DrawCartons(p, QRectF(10, 8, s, s), QColor(0xf6, 0xc3, 0x5b), QColor(0x7a, 0x4e, 0x0c));
  p.setPen(Qt::white);
  p.setFont(ArtFont(int(height * 0.36), true));
  const QRectF textBox(14 + s, 4, width - 20 - s, height * 0.55);
  p.drawText(textBox, Qt::AlignCenter, QStringLiteral("澜岳"));
  p.setFont(ArtFont(int(height * 0.17), false));
  p.drawText(QRectF(14 + s, height * 0.52, width - 20 - s, height * 0.25), Qt::AlignCenter,
             QStringLiteral("JXC  " JXC_VERSION));
  return pm;
}

QPixmap HomeButtonPixmap(HomeArt art, const QString& caption, int side) {
  QPixmap pm(side, side);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QColor top, bottom;
  // The same switch below picks the emblem; colours are set only for the four HomeArt values.
  switch (art) {
    case HomeArt::StockOut:
      top = QColor(0xf0, 0x8a, 0x3c);
      bottom = QColor(0xc8, 0x55, 0x12);
      break;
    case HomeArt::OutQuery:
      top = QColor(0x3d, 0xa5, 0xe0);
      bottom = QColor(0x1c, 0x6c, 0xb0);
      break;
    case HomeArt::InQuery:
      top = QColor(0x52, 0xba, 0x6a);
      bottom = QColor(0x23, 0x80, 0x3e);
      break;
    case HomeArt::Projects:
      top = QColor(0x9a, 0x6c, 0xd6);
      bottom = QColor(0x64, 0x3c, 0xa0);
      break;
  }
  QLinearGradient g(0, 0, 0, side);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(QPen(bottom.darker(130), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1, 1, side - 2, side - 2), side * 0.14, side * 0.14);

  // Side 110 gives u = 1; side 55 gives u = 0.5.
  const qreal u = side / 110.0;  // drawn for 110 px, scaled
  p.scale(u, u);
  const QColor ink = bottom.darker(160);
  switch (art) {
    case HomeArt::StockOut:
      DrawCartons(p, QRectF(14, 16, 46, 46), QColor(0xfd, 0xe3, 0xa7), ink);
      DrawArrow(p, QPointF(60, 44), QPointF(96, 44), Qt::white, 6);
      break;
    case HomeArt::OutQuery:
    case HomeArt::InQuery:
      DrawSheet(p, QRectF(18, 12, 50, 60), ink);
      DrawLens(p, QPointF(70, 48), 15, Qt::white);
      // The arrow over the sheet points right for OutQuery and left for InQuery.
      DrawArrow(p, art == HomeArt::OutQuery ? QPointF(24, 22) : QPointF(44, 22),
                art == HomeArt::OutQuery ? QPointF(44, 22) : QPointF(24, 22), QColor(0xf0, 0x8a, 0x3c), 3);
      break;
    case HomeArt::Projects: {
      p.setPen(QPen(ink, 1.5));
      p.setBrush(QColor(0xfd, 0xe3, 0xa7));
      QPainterPath folder;
      folder.moveTo(16, 26);
      folder.lineTo(40, 26);
      folder.lineTo(46, 32);
      folder.lineTo(94, 32);
      folder.lineTo(94, 74);
      folder.lineTo(16, 74);
      folder.closeSubpath();
      p.drawPath(folder);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(24, 40, 62, 6));
      p.drawRect(QRectF(24, 52, 62, 6));
      p.setPen(QPen(QColor(0x2e, 0x9e, 0x4e), 3));
      p.drawLine(QPointF(70, 14), QPointF(70, 30));
      p.drawLine(QPointF(62, 22), QPointF(78, 22));
      break;
    }
  }
  // After the reset, the caption sits in pixel units in the band from 72% to 96% of the side, in a
  // font 15% of the side.
  p.resetTransform();
  p.setPen(Qt::white);
  p.setFont(ArtFont(int(side * 0.15), true));
  p.drawText(QRectF(0, side * 0.72, side, side * 0.24), Qt::AlignCenter, caption);
  return pm;
}

QPixmap DividerPixmap(int width, int height) {
  QPixmap pm(width, height);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // Transparent at both ends and solid between 15% and 85% of the height, so the line fades in and
  // out.
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, QColor(0xb8, 0xcc, 0xe4, 0));
  g.setColorAt(0.15, QColor(0x7a, 0x9c, 0xc6));
  g.setColorAt(0.85, QColor(0x7a, 0x9c, 0xc6));
  g.setColorAt(1, QColor(0xb8, 0xcc, 0xe4, 0));
  p.fillRect(QRect(0, 0, width, height), g);
  return pm;
}

}  // namespace jxc

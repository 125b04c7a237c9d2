// Build tool: draws the login window's logo into raw premultiplied ARGB32
// pixels (native byte order, rows top to bottom) that are compiled into the
// program. Start-up then copies a picture instead of laying out its text (a
// CJK font look-up and glyph rendering) or running an image decoder plugin.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "ui/main/artwork.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fputs("usage: render_logo WIDTH HEIGHT OUTPUT\n", stderr);
    return 2;
  }
  const int width = atoi(argv[1]), height = atoi(argv[2]);
  if (width <= 0 || height <= 0) return 2;
  const QImage image = jxc::LogoPixmap(width, height).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QFile out(QString::fromLocal8Bit(argv[3]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  for (int y = 0; y < image.height(); ++y) {
    const qint64 row = qint64(image.width()) * 4;
    if (out.write(reinterpret_cast<const char*>(image.constScanLine(y)), row) != row) return 1;
  }
  return out.flush() ? 0 : 1;
}

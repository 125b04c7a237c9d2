// Writes a sheet of sample product labels (A4, 3 × 8, with QR codes) as a
// PDF, for the picture in the README (scripts/screenshots.sh turns page 1
// into docs/print/label-sheet.png).
//   label_sheet_sample <file.pdf>
#include <QApplication>
#include <cstdio>
#include <vector>

#include "print/label_sheet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.pdf>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  const std::vector<jxc::LabelItem> labels = {
      {QStringLiteral("P1001"), QStringLiteral("超五类网线"), QStringLiteral("CAT5E-305"), QStringLiteral("箱")},
      {QStringLiteral("P1007"), QStringLiteral("网络摄像机"), QStringLiteral("DS-2CD3T46"), QStringLiteral("台")},
      {QStringLiteral("P1012"), QStringLiteral("千兆交换机"), QStringLiteral("S1730S-24"), QStringLiteral("台")},
      {QStringLiteral("P1020"), QStringLiteral("小型断路器"), QStringLiteral("DZ47-63 C16"), QStringLiteral("个")},
      {QStringLiteral("P1025"), QStringLiteral("A4复印纸"), QStringLiteral("70g 500张"), QStringLiteral("包")},
      {QStringLiteral("JXC-0000000000000042"), QStringLiteral("六类水晶头"), QStringLiteral("RJ45-CAT6"),
       QStringLiteral("盒")},
  };
  const int pages = jxc::ExportLabelsPdf(labels, {jxc::LabelFormat::A4Grid3x8, true}, QString::fromLocal8Bit(argv[1]));
  std::printf("%d page(s)\n", pages);
  return pages > 0 ? 0 : 1;
}

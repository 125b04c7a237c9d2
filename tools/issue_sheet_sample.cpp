// Writes the issue sheet of a sample out-list as a PDF, for the picture in the
// README (scripts/screenshots.sh turns page 1 into docs/print/issue-sheet.png).
//   issue_sheet_sample <file.pdf>
#include <QApplication>
#include <cstdio>

#include "print/print_table.h"
#include "print/table_filler.h"
#include "print/table_renderer.h"
#include "ui/stockout/issue_sheet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.pdf>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  jxc::MemoryTableSource list(
      {"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "出库数量", "备注", "指定项目", "剩余库存"}, {});
  for (int i = 1; i <= 9; ++i) {
    // One long name shows how a cell wraps.
    const QString name =
        i == 3 ? QStringLiteral("精密数控车床专用硬质合金刀片组合装附带收纳盒及使用说明书一份共两盒装M12X")
               : QStringLiteral("内六角扳手套装%1号").arg(i);
    list.AppendRow({QString::number(i), QStringLiteral("CP10000%1").arg(i), name, QStringLiteral("世达"),
                    QStringLiteral("M%1").arg(i + 3), QStringLiteral("套"), QString::number(i + 1), QString(),
                    QStringLiteral("二号楼改造工程"), QStringLiteral("20")});
  }
  const jxc::PreparedPrint prepared = jxc::PreparePrintTable(
      jxc::IssueSheetRequest(list, QStringLiteral("2024年3月5日14时7分9秒"), QStringLiteral("CK20240305-0007")));
  if (prepared.outcome != jxc::PrintOutcome::Ready) return 1;
  const int pages = jxc::RenderTableToPdf(prepared.table, QString::fromLocal8Bit(argv[1]));
  std::printf("%d pages\n", pages);
  return pages > 0 ? 0 : 1;
}

// Fill and render of an issue sheet to PDF with 1 000 and 10 000 out-list
// lines. Prints the time of each size, the time per page and the scaling
// ratio against the limit of 11 (linear work would give about 10).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "print/table_filler.h"
#include "print/table_renderer.h"

namespace {

jxc::MemoryTableSource OutList(int n) {
  jxc::MemoryTableSource src({"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "出库数量",
                              "备注", "指定项目", "剩余库存"},
                             {});
  for (int i = 1; i <= n; ++i) {
    src.AppendRow({QString::number(i), QStringLiteral("CP%1").arg(100000 + i),
                   QStringLiteral("内六角扳手套装%1号").arg(i % 17), QStringLiteral("世达"),
                   QStringLiteral("M%1").arg(i % 12 + 3), QStringLiteral("套"),
                   QString::number(i % 9 + 1), QString(), QStringLiteral("二号楼改造工程"),
                   QString::number(100 - i % 50)});
  }
  return src;
}

jxc::PrintRequest IssueSheet(const jxc::TableSource& list) {
  const QString t = QStringLiteral("2024年3月5日14时7分9秒");
  jxc::PrintRequest r;
  r.sourceList = &list;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n") + t + QStringLiteral("库房出库明细");
  r.pageHeader = QStringLiteral("\r\n") + t;
  r.pageFooter = QStringLiteral("\r\n") + QString(77, QChar(u' ')) + QStringLiteral("领用人签字:");
  r.rowsPerPage = 8;
  r.columns = {1, 2, 3, 4, 5, 6, 7, 8};
  r.columnWidths = {26, 27, 27, 27, 12, 12, 19, 27};
  r.titleStyle = jxc::PrintStyle{"10", "1", "宋体", "8"};
  r.pageHeaderStyle = jxc::PrintStyle{"10", "0", "宋体", "8"};
  r.pageFooterStyle = jxc::PrintStyle{"17", "0", "宋体", "8"};
  r.rowStyle = jxc::PrintStyle{"5", "0", "宋体", "6"};
  r.columnTitleStyle = jxc::PrintStyle{"7", "1", "宋体", "7"};
  r.footerMode = 0;
  r.pageNumbers = false;
  r.subtotalFontSize = 8;
  r.landscape = false;
  r.paper = 2;
  r.serialColumn = true;
  return r;
}

struct Timing {
  double ms = 0;
  int pages = 0;
};

Timing Run(int lines, const QString& path) {
  const jxc::MemoryTableSource list = OutList(lines);
  QElapsedTimer timer;
  timer.start();
  const jxc::PreparedPrint prepared = jxc::PreparePrintTable(IssueSheet(list));
  const int pages = jxc::RenderTableToPdf(prepared.table, path);
  return Timing{timer.nsecsElapsed() / 1e6, pages};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  Run(50, dir.filePath("warm.pdf"));  // fonts and caches
  const Timing small = Run(1000, dir.filePath("sheet1000.pdf"));
  const Timing large = Run(10000, dir.filePath("sheet10000.pdf"));
  const double ratio = large.ms / small.ms;
  std::printf("issue sheet   1000 lines: %8.1f ms, %5d pages, %.3f ms/page\n", small.ms,
              small.pages, small.ms / small.pages);
  std::printf("issue sheet  10000 lines: %8.1f ms, %5d pages, %.3f ms/page\n", large.ms,
              large.pages, large.ms / large.pages);
  std::printf("scaling ratio 10000/1000: %.2f (limit 11) %s\n", ratio,
              ratio <= 11.0 ? "OK" : "OVER");
  return ratio <= 11.0 ? 0 : 1;
}

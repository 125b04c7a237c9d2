// An issue sheet of 10 000 out-list lines to PDF: the print engine (A: fill
// and paint) against its limit (B: the same pages drawn with plain
// QPainter::drawText(point, line) and drawLines into a QPdfWriter: same paper,
// fonts, text lines at the same baselines, same borders, the same "第 n 页
// 共 m 页" at the foot of every page, same page count; line breaks and places
// are worked out before B's clock starts; B leaves the glyph-to-text map as Qt
// writes it, A rewrites it to name the characters printed). A and B alternate, the first one
// switching every round; the figure is the median of the per-round ratios
// A / B in process CPU time (the machine is shared: wall time waits for other
// work), with min and max. Also the scaling from 1 000 to 10 000 lines (the
// time of the large sheet over the small one's), the engine's against the
// limit's own measured in the same round: both pay fixed costs (fonts, the
// file) that the small sheet does not amortise.
#include <malloc.h>
#include <sys/resource.h>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench_result.h"
#include "print/table_filler.h"
#include "print/table_renderer.h"

namespace {

constexpr double kGoal = 1.3;

jxc::MemoryTableSource OutList(int n) {
  jxc::MemoryTableSource src(
      {"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "出库数量", "备注", "指定项目", "剩余库存"}, {});
  for (int i = 1; i <= n; ++i) {
    src.AppendRow({QString::number(i), QStringLiteral("CP%1").arg(100000 + i),
                   QStringLiteral("内六角扳手套装%1号").arg(i % 17), QStringLiteral("世达"),
                   QStringLiteral("M%1").arg(i % 12 + 3), QStringLiteral("套"), QString::number(i % 9 + 1), QString(),
                   QStringLiteral("二号楼改造工程"), QString::number(100 - i % 50)});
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
  r.pageNumbers = true;
  r.subtotalFontSize = 8;
  r.landscape = false;
  r.paper = 2;
  r.serialColumn = true;
  return r;
}

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SetUpWriter(QPdfWriter& writer, const jxc::ReportTable& table, const QString& title) {
  writer.setResolution(1200);
  writer.setCreator(QStringLiteral("jxc"));
  writer.setTitle(title);
  jxc::ApplyPageLayout(table.GetPrintSettings(), writer);
}

// A: what the client does with a booked out-list.
int Engine(const jxc::TableSource& list, const QString& path) {
  const jxc::PreparedPrint prepared = jxc::PreparePrintTable(IssueSheet(list));
  return jxc::RenderTableToPdf(prepared.table, path);
}

// The sheet's pages as plain drawing calls: every text line with its font and
// baseline origin, every border line.
struct Text {
  int font;
  QPointF origin;  // relative to the row's top
  QString text;
};
struct PagePlan {
  std::vector<QLineF> lines;
  std::vector<Text> texts;
};
struct Plan {
  std::vector<QFont> fonts;
  std::vector<PagePlan> pages;
  double penWidth = 1;
};

// Works out B's pages from the filled table with the engine's paddings, font
// sizes, line pitch (1.15 em) and baseline (0.88 em into the em box); texts
// wider than their cell are broken into lines and their rows grow, as the
// engine's do.
Plan MakePlan(const jxc::ReportTable& t, QPagedPaintDevice& device) {
  Plan plan;
  const double ux = device.logicalDpiX() / 254.0, uy = device.logicalDpiY() / 254.0;
  const double padX = 6 * ux, padY = 3 * uy;
  plan.penWidth = 1.5 * ux;
  const int rows = t.RowCount(), cols = t.ColumnCount();
  std::vector<double> colX(cols + 1, 0.0);
  for (int c = 1; c <= cols; ++c) colX[c] = colX[c - 1] + t.ColumnWidth(c) * ux;
  QHash<QString, int> fontIndex;
  auto fontFor = [&](const jxc::CellFormat& f) {
    const int px = std::max(1, int(std::lround(f.fontHeight * uy)));
    const QString key = f.fontName + "|" + QString::number(px) + "|" + QString::number(f.fontStyle);
    if (auto it = fontIndex.constFind(key); it != fontIndex.constEnd()) return *it;
    QFont font;
    font.setFamilies(jxc::FontFamiliesFor(f.fontName));
    font.setPixelSize(px);
    font.setBold(f.fontStyle & jxc::kFontBold);
    font.setHintingPreference(QFont::PreferNoHinting);
    plan.fonts.push_back(font);
    fontIndex.insert(key, int(plan.fonts.size()) - 1);
    return int(plan.fonts.size()) - 1;
  };
  // Row heights and the text lines (relative to their row) once for the whole table.
  std::vector<double> height(rows + 1, 0.0);
  struct CellLines {
    int font;
    double em, x, width;
    int alignment;
    std::vector<std::pair<double, QString>> lines;  // offset in the box, text
  };
  std::vector<std::vector<CellLines>> rowCells(rows + 1);
  for (int r = 1; r <= rows; ++r) {
    double h = t.RowHeight(r) * uy;
    for (int c = 1; c <= cols; ++c) {
      const jxc::CellRange range = t.RangeAt(r, c);
      if (range.row != r || range.column != c) continue;
      QString text = t.CellText(r, c);
      if (text.isEmpty()) continue;
      text.replace("\r\n", QString(QChar::LineSeparator));
      const jxc::CellFormat f = t.Format(r, c);
      CellLines cell{fontFor(f),
                     f.fontHeight * uy,
                     colX[c - 1] + padX,
                     colX[range.LastColumn()] - colX[c - 1] - 2 * padX,
                     f.alignment >= 1 && f.alignment <= 9 ? f.alignment : 1,
                     {}};
      QTextLayout layout(text, plan.fonts[cell.font], &device);
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(cell.width);
        QString part = text.mid(line.textStart(), line.textLength());
        if (part.endsWith(QChar::LineSeparator)) part.chop(1);
        const double w = QFontMetricsF(plan.fonts[cell.font], &device).horizontalAdvance(part);
        const int col = (cell.alignment - 1) % 3;
        cell.lines.emplace_back(col == 0 ? 0 : col == 1 ? (cell.width - w) / 2 : cell.width - w, part);
      }
      layout.endLayout();
      h = std::max(h, cell.lines.size() * cell.em * 1.15 + 2 * padY);
      rowCells[r].push_back(std::move(cell));
    }
    height[r] = h;
  }
  const int head = t.HeadRows();
  double headH = 0;
  for (int r = 1; r <= head; ++r) headH += height[r];
  // "第 n 页 共 m 页" centred in a 6 mm band at the foot of the page, 3.5 mm high.
  const double band = 60 * uy, pageW = device.width(), pageH = device.height();
  jxc::CellFormat numberFormat = t.DefaultFormat();
  numberFormat.fontHeight = 35;
  numberFormat.fontStyle = 0;
  const int numberFont = fontFor(numberFormat);
  const double numberEm = 35 * uy;
  const QList<jxc::PageSpan> spans = jxc::Paginate(t, height, pageH - band - headH);
  for (const jxc::PageSpan& span : spans) {
    PagePlan page;
    double y = 0;
    auto add = [&](int r) {
      const double y1 = y + height[r];
      for (int c = 1; c <= cols; ++c) {
        const jxc::CellRange range = t.RangeAt(r, c);
        const int e = t.Format(r, c).edges;
        const double x0 = colX[c - 1], x1 = colX[c];
        if ((e & jxc::kEdgeLeft) && c == range.column) page.lines.emplace_back(x0, y, x0, y1);
        if ((e & jxc::kEdgeRight) && c == range.LastColumn()) page.lines.emplace_back(x1, y, x1, y1);
        if ((e & jxc::kEdgeTop) && r == range.row) page.lines.emplace_back(x0, y, x1, y);
        if ((e & jxc::kEdgeBottom) && r == range.LastRow()) page.lines.emplace_back(x0, y1, x1, y1);
      }
      for (const CellLines& cell : rowCells[r]) {
        const double pitch = cell.em * 1.15;
        const double block = cell.lines.size() * pitch;
        const int v = (cell.alignment - 1) / 3;
        const double top = v == 0 ? y + padY : v == 1 ? y + (height[r] - block) / 2 : y1 - padY - block;
        for (size_t i = 0; i < cell.lines.size(); ++i) {
          const double baseline = top + i * pitch + (pitch - cell.em) / 2 + cell.em * 0.88;
          page.texts.push_back(Text{cell.font, QPointF(cell.x + cell.lines[i].first, baseline), cell.lines[i].second});
        }
      }
      y = y1;
    };
    for (int r = 1; r <= head; ++r) add(r);
    for (int r = span.firstRow; r <= span.lastRow; ++r) add(r);
    const QString number = jxc::PageNumberText(int(plan.pages.size()) + 1, int(spans.size()));
    const double advance = QFontMetricsF(plan.fonts[numberFont], &device).horizontalAdvance(number);
    const double pitch = numberEm * 1.15;
    page.texts.push_back(Text{
        numberFont,
        QPointF((pageW - advance) / 2, pageH - band + (band - pitch) / 2 + (pitch - numberEm) / 2 + numberEm * 0.88),
        number});
    plan.pages.push_back(std::move(page));
  }
  return plan;
}

// B: the planned pages drawn with plain calls.
int Limit(const Plan& plan, const jxc::ReportTable& table, const QString& path) {
  QPdfWriter writer(path);
  SetUpWriter(writer, table, QStringLiteral("limit"));
  QPainter p(&writer);
  const QPen pen(Qt::black, plan.penWidth, Qt::SolidLine, Qt::SquareCap);
  int pages = 0;
  for (const PagePlan& page : plan.pages) {
    if (pages++ > 0) writer.newPage();
    int font = -1;
    for (const Text& t : page.texts) {
      if (t.font != font) p.setFont(plan.fonts[font = t.font]);
      p.drawText(t.origin, t.text);
    }
    p.setPen(pen);
    p.drawLines(page.lines.data(), int(page.lines.size()));
  }
  p.end();
  return pages;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

// print_bench [rounds [lines]] [--malloc-tuned]. With --malloc-tuned the run
// first makes the allocator calls proposed for the client's start (both A and
// B profit: the PDF writer's per-page buffers stop going back to the system
// and faulting in again); without it the allocator runs as the client's does today.
int main(int argc, char** argv) {
  std::vector<int> numbers;
  bool tuned = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--malloc-tuned") == 0) {
      tuned = true;
    } else {
      numbers.push_back(std::max(1, std::atoi(argv[i])));
    }
  }
  if (tuned) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int rounds = numbers.size() > 0 ? numbers[0] : 7;
  const int lines = numbers.size() > 1 ? numbers[1] : 10000;
  QTemporaryDir dir;
  if (qEnvironmentVariableIsSet("PRINT_BENCH_KEEP")) {  // keep the PDFs to look at them
    dir.setAutoRemove(false);
    std::printf("PDFs in %s\n", qPrintable(dir.path()));
  }
  const jxc::MemoryTableSource list = OutList(lines);
  const jxc::MemoryTableSource small = OutList(lines / 10);

  // B's plan from the filled table, on a writer set up like the engine's.
  const jxc::PreparedPrint prepared = jxc::PreparePrintTable(IssueSheet(list));
  Plan plan;
  {
    QPdfWriter writer(dir.filePath("plan.pdf"));
    SetUpWriter(writer, prepared.table, QStringLiteral("plan"));
    plan = MakePlan(prepared.table, writer);
  }
  Plan smallPlan;
  const jxc::PreparedPrint smallPrepared = jxc::PreparePrintTable(IssueSheet(small));
  {
    QPdfWriter writer(dir.filePath("plan-small.pdf"));
    SetUpWriter(writer, smallPrepared.table, QStringLiteral("plan"));
    smallPlan = MakePlan(smallPrepared.table, writer);
  }
  Engine(OutList(50), dir.filePath("warm.pdf"));  // fonts and caches
  Limit(plan, prepared.table, dir.filePath("warm-limit.pdf"));

  std::vector<double> ratios, as, bs, scaling, limitScaling;
  int pagesA = 0, pagesB = 0;
  for (int round = 0; round < rounds; ++round) {
    double a = 0, b = 0;
    long faultsA = 0, faultsB = 0;
    for (int k = 0; k < 2; ++k) {
      const bool engine = (k == 0) == (round % 2 == 0);
      const long f0 = MinorFaults();
      const double t0 = CpuMs();
      if (engine) {
        pagesA = Engine(list, dir.filePath("a.pdf"));
        a = CpuMs() - t0;
        faultsA = MinorFaults() - f0;
      } else {
        pagesB = Limit(plan, prepared.table, dir.filePath("b.pdf"));
        b = CpuMs() - t0;
        faultsB = MinorFaults() - f0;
      }
    }
    const double t0 = CpuMs();
    Engine(small, dir.filePath("small.pdf"));
    scaling.push_back(a / (CpuMs() - t0));
    const double t1 = CpuMs();
    Limit(smallPlan, smallPrepared.table, dir.filePath("small-limit.pdf"));
    limitScaling.push_back(b / (CpuMs() - t1));
    as.push_back(a);
    bs.push_back(b);
    ratios.push_back(a / b);
    std::printf("round %d: A %8.1f ms  B %8.1f ms  A/B %.2f  (page faults A %ld, B %ld)\n", round + 1, a, b, a / b,
                faultsA, faultsB);
  }
  const double ratio = Median(ratios);
  const bool samePages = pagesA == pagesB;
  std::printf("issue sheet %d lines, %d pages (limit: %d pages), CPU time, allocator %s:\n", lines, pagesA, pagesB,
              tuned ? "tuned" : "as is");
  std::printf("  A engine (fill + paint): median %8.1f ms, %.3f ms/page\n", Median(as), Median(as) / pagesA);
  std::printf("  B plain drawText limit : median %8.1f ms, %.3f ms/page\n", Median(bs), Median(bs) / pagesB);
  std::printf("  A/B median %.2f (min %.2f, max %.2f) over %d rounds; goal <= %.2f: %s\n", ratio,
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), rounds,
              kGoal, ratio <= kGoal && samePages ? "met" : "not met");
  const double scale = Median(scaling);
  const bench::Ratio scalingVsLimit = bench::PerRound(scaling, limitScaling);
  std::printf(
      "  scaling %d/%d lines: engine %.2f, plain drawText limit %.2f; engine/limit median %.2f "
      "(min %.2f, max %.2f; goal <= %.2f)\n",
      lines, lines / 10, scale, Median(limitScaling), scalingVsLimit.median, scalingVsLimit.min, scalingVsLimit.max,
      kGoal);
  std::printf("RESULT|print issue sheet %d lines|%.1f|%.1f|%.2f|%.2f|%.2f|%.2f\n", lines, Median(as), Median(bs), ratio,
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), kGoal);
  std::printf("RESULT|print scaling %d vs %d lines|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f\n", lines, lines / 10, scale,
              Median(limitScaling), scalingVsLimit.median, scalingVsLimit.min, scalingVsLimit.max, kGoal);
  // A missed goal shows in the table; only sheets that differ are a failure.
  return samePages ? 0 : 1;
}

// The result-list control: appending 1 000 000 rows of 9 columns (row by row
// as the pages do, and in one call) and showing them, against filling a bare
// std::vector<QStringList> with the same texts. Prints time ratio and memory,
// for information only (no goal): the vector keeps a string object per cell,
// a heavier structure than the list's, so it is a point of comparison, not
// the limit of the list's work. Both build each row inside their clock and
// neither frees its rows there.
#include <malloc.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <cstdio>
#include <vector>

#include "ui/common/result_list.h"

namespace {

// Resident memory of the process in KiB ("VmRSS" or "VmHWM").
long StatusKiB(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').first().toLong();
  return -1;
}

QStringList MakeRow(int i) {
  return {QString(),
          QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')),
          QStringLiteral("不锈钢螺丝刀%1号").arg(i % 500),
          QStringLiteral("世达"),
          QStringLiteral("X-%1").arg(i % 37),
          QStringLiteral("把"),
          QStringLiteral("2024-03-05 14:07:09"),
          QString::number(i % 997),
          QStringLiteral("首都机场T3机房扩容")};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int rows = argc > 1 ? atoi(argv[1]) : 1000000;

  // Baseline: the same texts in a bare vector of string lists.
  malloc_trim(0);
  const long rss0 = StatusKiB("VmRSS:");
  QElapsedTimer t;
  t.start();
  double baselineMs = 0;
  long baselineKiB = 0;
  {
    std::vector<QStringList> v;
    for (int i = 0; i < rows; ++i) {
      QStringList row = MakeRow(i);
      row[0] = QString::number(i + 1);
      v.push_back(std::move(row));
    }
    baselineMs = double(t.nsecsElapsed()) / 1e6;
    baselineKiB = StatusKiB("VmRSS:") - rss0;
  }
  malloc_trim(0);

  // The control, shown, appending row by row as the pages do (`bulk` false),
  // or all rows in one call.
  struct Result {
    double appendMs = 0, showMs = 0;
    long kib = 0;
    bool intact = false;
  };
  auto measure = [&](bool bulk) {
    Result r;
    malloc_trim(0);
    const long before = StatusKiB("VmRSS:");
    jxc::ResultList list;
    list.resize(900, 500);
    const char* titles[] = {"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "出库时间", "出库数量", "项目名称"};
    for (const char* title : titles) list.AddColumn(QString::fromUtf8(title), 90);
    list.SetSerialColumn(0);
    list.show();
    QCoreApplication::processEvents();
    if (bulk) {
      // Only the call is timed: the rows are built beforehand.
      QList<QStringList> all;
      all.reserve(rows);
      for (int i = 0; i < rows; ++i) all.append(MakeRow(i));
      t.restart();
      list.AppendRows(std::move(all));
    } else {
      t.restart();
      for (int i = 0; i < rows; ++i) list.AppendRow(MakeRow(i));
    }
    r.appendMs = double(t.nsecsElapsed()) / 1e6;
    // Showing them: lay out, jump to the last row and paint.
    t.restart();
    QCoreApplication::processEvents();
    list.scrollToBottom();
    list.viewport()->repaint();
    QCoreApplication::processEvents();
    r.showMs = double(t.nsecsElapsed()) / 1e6;
    malloc_trim(0);
    r.kib = StatusKiB("VmRSS:") - before;
    r.intact = list.RowCount() == rows && list.Cell(rows - 1, 0) == QString::number(rows) &&
               list.Cell(rows / 2, 1) == MakeRow(rows / 2)[1];
    return r;
  };
  const Result single = measure(false);
  const Result bulk = measure(true);
  const bool intact = single.intact && bulk.intact;

  std::printf("rows: %d x 9 columns, contents %s\n", rows, intact ? "intact" : "WRONG");
  std::printf("std::vector<QStringList>:  %8.1f ms, %8ld KiB\n", baselineMs, baselineKiB);
  std::printf("ResultList, AppendRow:     %8.1f ms, %8ld KiB, then shown at the last row in %.1f ms\n", single.appendMs,
              single.kib, single.showMs);
  std::printf(
      "ResultList, AppendRows:    %8.1f ms for the call alone (rows built beforehand, freeing them counted), %ld KiB "
      "kept\n",
      bulk.appendMs, bulk.kib);
  std::printf("ratio row by row: time %.2f, memory %.2f\n", single.appendMs / baselineMs,
              double(single.kib) / double(baselineKiB));
  std::printf("peak resident memory of the run: %ld KiB\n", StatusKiB("VmHWM:"));
  const double timeRatio = single.appendMs / baselineMs, m = double(single.kib) / double(baselineKiB);
  std::printf("RESULT|result_list 1M rows time vs vector<QStringList> (info)|%.1f|%.1f|%.2f|%.2f|%.2f|-\n",
              single.appendMs, baselineMs, timeRatio, timeRatio, timeRatio);
  std::printf("RESULT|result_list 1M rows KiB vs vector<QStringList> (info)|%ld|%ld|%.2f|%.2f|%.2f|-\n", single.kib,
              baselineKiB, m, m, m);
  return intact ? 0 : 1;
}

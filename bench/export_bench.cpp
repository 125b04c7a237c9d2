// Export of a 100 000 x 9 result list to .xlsx (ExportListToSpreadsheet:
// cells read from the list, text format "@", temporary file and rename)
// against a bare libxlsxwriter loop writing the same strings in its
// constant-memory mode, in the same run. Goal: ratio <= 1.3. Also prints the
// peak memory a first export of 20 000 rows adds and what one of 100 000 rows
// adds on top: constant-memory mode keeps it flat (no growth with the rows).
#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_result.h"
#include "ui/common/result_list.h"
#include "ui/queries/list_export.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 9;
constexpr int kRounds = 5;
const char* const kTitles[kColumns] = {"序号", "商品编号", "商品名称", "品牌",    "型号",
                                       "单位", "出库时间", "出库数量", "项目名称"};

QStringList MakeRow(int i) {
  static const char* names[] = {"十字螺丝", "螺丝钉", "自攻螺丝", "膨胀螺丝"};
  static const char* brands[] = {"博世", "正泰", "德力西", "公牛"};
  static const char* projects[] = {"地铁三号线", "滨江大桥", "科技园二期", "机场扩建"};
  return {QString::number(i + 1),
          QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
          QString::fromUtf8(names[i % 4]),
          QString::fromUtf8(brands[(i / 4) % 4]),
          QStringLiteral("M%1-%2").arg(3 + i % 10).arg(10 + i % 90),
          QStringLiteral("盒"),
          QStringLiteral("2024-%1-%2 %3:%4:%5")
              .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
              .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
              .arg(i % 24, 2, 10, QLatin1Char('0'))
              .arg(i % 60, 2, 10, QLatin1Char('0'))
              .arg((i * 7) % 60, 2, 10, QLatin1Char('0')),
          QString::number(1 + i % 50),
          QString::fromUtf8(projects[i % 4])};
}

// Peak resident memory (kB) since the last reset.
long PeakKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}
long CurrentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}
// Sets the peak back to the current size (Linux "clear_refs" 5).
void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

qint64 ExportList(const jxc::ResultList& list, const QString& path, bool* ok) {
  QElapsedTimer t;
  t.start();
  const jxc::WorkbookResult r = jxc::ExportListToSpreadsheet(path, list, nullptr);
  const qint64 elapsed = t.nsecsElapsed();
  *ok = r.ok;
  if (!r.ok) std::fprintf(stderr, "export: %s\n", qPrintable(r.error));
  return elapsed;
}

qint64 WriteBare(const std::vector<std::string>& titles, const std::vector<std::string>& cells, const QString& path) {
  QElapsedTimer t;
  t.start();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  const QByteArray name = QFile::encodeName(path);
  lxw_workbook* wb = workbook_new_opt(name.constData(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  lxw_format* text = workbook_add_format(wb);
  format_set_num_format(text, "@");
  for (int j = 0; j < kColumns; ++j) worksheet_write_string(ws, 0, lxw_col_t(j), titles[j].c_str(), text);
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j)
      worksheet_write_string(ws, lxw_row_t(i + 1), lxw_col_t(j), cells[size_t(i) * kColumns + j].c_str(), text);
  workbook_close(wb);
  return t.nsecsElapsed();
}

qint64 Median(std::vector<qint64> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const QString ours = QDir(dir.path()).filePath(QStringLiteral("ours.xlsx"));
  const QString bare = QDir(dir.path()).filePath(QStringLiteral("bare.xlsx"));

  jxc::ResultList list;
  for (const char* title : kTitles) list.AddColumn(QString::fromUtf8(title), 60, Qt::AlignCenter);
  QList<QStringList> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) rows << MakeRow(i);
  std::vector<std::string> titles, cells;
  for (const char* title : kTitles) titles.emplace_back(title);
  cells.reserve(size_t(kRows) * kColumns);
  for (const QStringList& row : rows)
    for (const QString& cell : row) cells.push_back(cell.toUtf8().toStdString());

  // Peak memory the export adds, for a fifth of the rows and for all of them.
  jxc::ResultList small;
  for (const char* title : kTitles) small.AddColumn(QString::fromUtf8(title), 60, Qt::AlignCenter);
  small.AppendRows(rows.mid(0, kRows / 5));
  list.AppendRows(std::move(rows));
  bool ok = false;
  ResetPeak();
  long before = CurrentKb();
  ExportList(small, ours, &ok);
  const long smallPeak = PeakKb() - before;
  ResetPeak();
  before = CurrentKb();
  ExportList(list, ours, &ok);
  const long fullPeak = PeakKb() - before;
  if (!ok) return 1;

  std::vector<qint64> oursTimes, bareTimes;
  for (int r = 0; r < kRounds; ++r) {
    oursTimes.push_back(ExportList(list, ours, &ok));
    bareTimes.push_back(WriteBare(titles, cells, bare));
  }
  const double ms = 1e-6;
  std::printf("export_bench: %d rows x %d text cells, median of %d rounds\n", kRows, kColumns, kRounds);
  std::printf("  ExportListToSpreadsheet             %8.1f ms (%lld bytes)\n", Median(oursTimes) * ms,
              static_cast<long long>(QFile(ours).size()));
  std::printf("  bare libxlsxwriter, constant memory %8.1f ms (%lld bytes)\n", Median(bareTimes) * ms,
              static_cast<long long>(QFile(bare).size()));
  // The first export pays for everything it ever needs; a larger one adds nothing when memory is flat.
  std::printf("  peak memory: +%ld kB for a first export of %d rows, then +%ld kB for one of %d rows\n", smallPeak,
              kRows / 5, fullPeak, kRows);
  std::vector<double> a, b;
  for (qint64 v : oursTimes) a.push_back(double(v) * ms);
  for (qint64 v : bareTimes) b.push_back(double(v) * ms);
  bench::PrintResult("export", Median(oursTimes) * ms, Median(bareTimes) * ms, bench::PerRound(a, b), 1.3);
  return 0;
}

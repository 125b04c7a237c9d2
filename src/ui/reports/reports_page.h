#pragma once
// Page "统计报表" of MainWindow: consumption per project, issues and receipts
// per month and the reorder list, filtered by storeroom, project, keyword and
// date range, with a chart of the current view beside the table ("导出图片"
// saves it as PNG; "导出" writes the table with its figures as numbers).
#include <QWidget>
#include <memory>

#include "ledger/reports/reports.h"
#include "ui/common/main_context.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {

class DateRange;
class ResultList;
class Workspace;

class ReportsPage : public QWidget {
  Q_OBJECT
 public:
  // The background of a project's total row.
  static const QColor kTotalBackground;

  explicit ReportsPage(MainContext& context, QWidget* parent = nullptr);
  ~ReportsPage() override;

  void RunQuery();
  // The table to .xlsx (numbers as numbers) / the chart to .png, asking for the file.
  void ExportTable();
  void ExportChart();
  // Writes the chart as it is shown to `path`; false when it could not.
  bool SaveChart(const QString& path) const;
  const ReportResult& Current() const { return table_; }
  const ResultList& List() const { return *list_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowChart();
  // A fresh list with the table's columns in place of the one shown.
  void NewList(const ReportResult& table);

  Workspace& workspace_;
  QWidget* window_;
  QComboBox* kind_ = nullptr;
  QComboBox* place_ = nullptr;
  QLineEdit* project_ = nullptr;
  QLineEdit* keyword_ = nullptr;
  std::unique_ptr<DateRange> range_;
  QWidget* listHolder_ = nullptr;
  ResultList* list_ = nullptr;
  QChartView* chart_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* chartButton_ = nullptr;
  ReportResult table_;
  bool storeroomsLoaded_ = false;
};

}  // namespace jxc

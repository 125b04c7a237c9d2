#pragma once
// The date range of a query page: two date pickers and the presets 今 日,
// 昨 日, 本 月 and 上 月, which fill them in Beijing time, as the status-bar
// clock reads it. Shared by the ledger pages and the document page.
#include <QDateTimeEdit>
#include <QRect>
#include <QString>
#include <functional>

#include "core/date_time.h"

class QWidget;

namespace jxc {

class Workspace;

struct DateRangeLayout {
  const char* startName;
  QPoint start;  // the pickers are 140 x 21
  const char* endName;
  QPoint end;
  const char* presetNames[4];  // 今日, 昨日, 本月, 上月; 38 x 25 each
  int presetX[4];
  int presetY;
};

class DateRange {
 public:
  // Creates the controls on `page`; the pickers show today as a plain date.
  // `spokenStart` and `spokenEnd` name the pickers for screen readers.
  // `beforePreset` runs when a preset button is clicked, before the pickers
  // are filled (a page selects its time criterion there).
  DateRange(QWidget* page, const DateRangeLayout& layout, Workspace& workspace, const QString& spokenStart,
            const QString& spokenEnd, std::function<void()> beforePreset = nullptr);

  QDateTimeEdit* Start() const { return start_; }
  QDateTimeEdit* End() const { return end_; }
  void SetEnabled(bool enabled);
  // Fills both pickers with the preset's values for BeijingNow(); only the
  // date stays a field, the times are shown literally.
  void Apply(DatePreset preset);
  // TimeRangeBounds of the two pickers: false when the range is not valid.
  bool Bounds(QString* from, QString* to) const;

 private:
  Workspace& workspace_;
  QDateTimeEdit* start_ = nullptr;
  QDateTimeEdit* end_ = nullptr;
  std::function<void()> beforePreset_;
};

}  // namespace jxc

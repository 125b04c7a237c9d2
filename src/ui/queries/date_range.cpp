#include "ui/queries/date_range.h"

#include <QPushButton>

#include "ledger/workspace.h"

namespace jxc {
namespace {

QDateTimeEdit* MakePicker(QWidget* page, const char* name, QPoint at, const QString& spoken, const QDate& today) {
  auto* picker = new QDateTimeEdit(page);
  picker->setObjectName(QString::fromUtf8(name));
  // Wider than the form's 140 and moved left by 11 (within the left
  // column): "yyyy-MM-dd HH:mm:ss" and the calendar button fit.
  picker->setGeometry(at.x() - 11, at.y(), 164, 21);
  picker->setAccessibleName(spoken);
  picker->setCalendarPopup(true);
  // Before any preset: today, shown as a plain date.
  picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  picker->setDate(today);
  return picker;
}

}  // namespace

DateRange::DateRange(QWidget* page, const DateRangeLayout& layout, Workspace& workspace, const QString& spokenStart,
                     const QString& spokenEnd, std::function<void()> beforePreset)
    : workspace_(workspace), beforePreset_(std::move(beforePreset)) {
  const QDate today = workspace_.BeijingNow().date();
  start_ = MakePicker(page, layout.startName, layout.start, spokenStart, today);
  end_ = MakePicker(page, layout.endName, layout.end, spokenEnd, today);
  const QString captions[] = {QStringLiteral("今 日"), QStringLiteral("昨 日"), QStringLiteral("本 月"),
                              QStringLiteral("上 月")};
  const DatePreset presets[] = {DatePreset::Today, DatePreset::Yesterday, DatePreset::ThisMonth, DatePreset::LastMonth};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(captions[i], page);
    b->setObjectName(QString::fromUtf8(layout.presetNames[i]));
    b->setGeometry(layout.presetX[i], layout.presetY, 38, 25);
    QObject::connect(b, &QPushButton::clicked, b, [this, preset = presets[i]] {
      if (beforePreset_) beforePreset_();
      Apply(preset);
    });
  }
}

void DateRange::SetEnabled(bool enabled) {
  start_->setEnabled(enabled);
  end_->setEnabled(enabled);
}

void DateRange::Apply(DatePreset preset) {
  // In the ledgers' zone, on the clock that shows in the status bar.
  const PresetValues values = PresetRange(preset, workspace_.BeijingNow());
  start_->setDateTime(values.start);
  end_->setDateTime(values.end);
  start_->setDisplayFormat(kStartPickerFormat);
  end_->setDisplayFormat(kEndPickerFormat);
}

bool DateRange::Bounds(QString* from, QString* to) const {
  return TimeRangeBounds(start_->dateTime(), end_->dateTime(), from, to);
}

}  // namespace jxc

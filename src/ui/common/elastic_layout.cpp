/*
 * Moves each control's edges by a share of how far the container exceeds its design size, starting
 * from the geometry it had when added. With a valid design size an event filter refits on every
 * resize; otherwise the owner calls Fit itself.
 */
#include "ui/common/elastic_layout.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace jxc {
namespace {
int Share(double share, int growth) { return int(std::lround(share * growth)); }
}  // namespace

ElasticLayout::ElasticLayout(QWidget* container, QSize designSize)
    : QObject(container), container_(container), designSize_(designSize) {
  if (designSize_.isValid()) container_->installEventFilter(this);
}

void ElasticLayout::Add(QWidget* control, Follow follow) {
  entries_.push_back({control, control->geometry(), follow});
  if (designSize_.isValid()) Fit(container_->size() - designSize_);
}

void ElasticLayout::Fit(QSize growth) {
  // Below the design size growth is zero, so every control gets its design geometry back.
  const int dx = std::max(0, growth.width());
  const int dy = std::max(0, growth.height());
  for (const Entry& e : entries_) {
    const QRect& r = e.design;
    const int left = r.left() + Share(e.follow.left, dx);
    const int top = r.top() + Share(e.follow.top, dy);
    // Example: design left 10, width 100, right share 1, growth 50 gives right 160 and width 150.
    const int right = r.left() + r.width() + Share(e.follow.right, dx);
    const int bottom = r.top() + r.height() + Share(e.follow.bottom, dy);
    e.control->setGeometry(left, top, right - left, bottom - top);
  }
}

bool ElasticLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == container_ && event->type() == QEvent::Resize) Fit(container_->size() - designSize_);
  return false;
}

}  // namespace jxc

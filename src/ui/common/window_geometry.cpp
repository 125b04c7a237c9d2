#include "ui/common/window_geometry.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace jxc {
namespace {

void Apply(QWidget* window, QSize outer, bool fixed) {
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  const QSize client = (outer - frame).expandedTo(QSize(1, 1));
  if (fixed) {
    window->setFixedSize(client);
  } else {
    window->resize(client);
  }
}

// Re-applies the size when the window is shown: only then is the frame known.
class OuterSizeKeeper : public QObject {
 public:
  OuterSizeKeeper(QWidget* window, QSize outer, bool fixed)
      : QObject(window), window_(window), outer_(outer), fixed_(fixed) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && !done_) {
      done_ = true;
      Apply(window_, outer_, fixed_);
      // Window managers report the frame a moment after mapping.
      QPointer<QWidget> w = window_;
      const QSize outer = outer_;
      const bool fixed = fixed_;
      QTimer::singleShot(50, window_, [w, outer, fixed] {
        if (w) Apply(w, outer, fixed);
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  QSize outer_;
  bool fixed_;
  bool done_ = false;
};

}  // namespace

void SetOuterSize(QWidget* window, QSize outer, bool fixed) {
  Apply(window, outer, fixed);
  window->installEventFilter(new OuterSizeKeeper(window, outer, fixed));
}

void CenterOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = window->frameGeometry().size();
  window->move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
               area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

}  // namespace jxc

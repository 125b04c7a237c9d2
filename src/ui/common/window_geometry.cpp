#include "ui/common/window_geometry.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace jxc {
namespace {

// Window managers report the frame a moment after mapping.
constexpr int kFrameKnownMs = 50;

// Gives the window the client size that makes `outer` with its frame; a
// resizable one only when `keeping` is its present size (else the operator
// or the program has sized it meanwhile, and only the minimum follows).
void Apply(QWidget* window, QSize outer, bool fixed, QSize keeping = QSize()) {
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  const QSize client = (outer - frame).expandedTo(QSize(1, 1));
  if (fixed) {
    window->setFixedSize(client);
    return;
  }
  window->setMinimumSize(client);
  if (keeping.isValid() && window->size() != keeping) return;
  if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) window->resize(client);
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
      QPointer<QWidget> w = window_;
      const QSize outer = outer_;
      const bool fixed = fixed_;
      const QSize shown = window_->size();
      QTimer::singleShot(kFrameKnownMs, window_, [w, outer, fixed, shown] {
        if (w) Apply(w, outer, fixed, shown);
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

void Center(QWidget* window, QWidget* anchor) {
  const QWidget* over = anchor ? anchor->window() : nullptr;
  if (!over || over == window || !over->isVisible()) {
    CenterOnScreen(window);
    return;
  }
  // Before the window manager framed the dialog, its frame is taken to be
  // the one of the window it opens over.
  QSize frame = window->frameGeometry().size() - window->size();
  if (frame.isNull() && !window->isVisible()) frame = over->frameGeometry().size() - over->size();
  const QSize outer = window->size() + frame;
  const QRect target = over->frameGeometry();
  QPoint at(target.x() + (target.width() - outer.width()) / 2, target.y() + (target.height() - outer.height()) / 2);
  if (const QScreen* screen = over->screen()) {
    const QRect area = screen->availableGeometry();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
  }
  window->move(at);
}

// Centres again on each show, and on each resize until the frame is known
// (the outer size keeper sizes the window for its frame meanwhile).
class CenterKeeper : public QObject {
 public:
  CenterKeeper(QWidget* window, QWidget* anchor) : QObject(window), window_(window), anchor_(anchor) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Show) {
      settling_ = true;
      Center(window_, anchor_);
      QTimer::singleShot(kFrameKnownMs + 10, this, [this] {
        if (window_->isVisible()) Center(window_, anchor_);
        settling_ = false;
      });
    } else if (event->type() == QEvent::Resize && settling_) {
      Center(window_, anchor_);
    }
    return false;
  }

 private:
  QWidget* window_;
  QPointer<QWidget> anchor_;
  bool settling_ = false;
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

void CenterOver(QWidget* window, QWidget* anchor) {
  Center(window, anchor);
  window->installEventFilter(new CenterKeeper(window, anchor));
}

int TitleBarWidth(const QString& title, const QFont& font) {
  QFont bold = font;
  bold.setBold(true);
  constexpr int kIconAndButtons = 140;
  return QFontMetrics(bold).horizontalAdvance(title) + kIconAndButtons;
}

void FitTitle(QWidget* window) {
  const int needed = TitleBarWidth(window->windowTitle(), QApplication::font());
  // A dialog whose layout sets its size (an input box) gets a strut in it.
  if (auto* box = qobject_cast<QBoxLayout*>(window->layout())) {
    const QMargins m = box->contentsMargins();
    box->addSpacerItem(new QSpacerItem(needed - m.left() - m.right(), 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  } else if (window->minimumWidth() < needed) {
    window->setMinimumWidth(needed);
  }
}

namespace {
class PopupWidener : public QObject {
 public:
  explicit PopupWidener(QAbstractItemView* popup) : QObject(popup), popup_(popup) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == popup_ && event->type() == QEvent::Show) {
      const int frame = 2 * popup_->frameWidth();
      // Room for the scroll bar whether it shows or not: the rows may not be laid out yet.
      const int bar = popup_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, popup_);
      const int wanted = popup_->sizeHintForColumn(0) + frame + bar + 4;
      if (wanted > popup_->width()) popup_->resize(wanted, popup_->height());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QAbstractItemView* popup_;
};
}  // namespace

void FitPopupToTexts(QAbstractItemView* popup) { popup->installEventFilter(new PopupWidener(popup)); }

}  // namespace jxc

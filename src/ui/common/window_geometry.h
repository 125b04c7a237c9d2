#pragma once
// Window and control geometry as the forms give it: outer window sizes (the
// frame the window manager adds is taken off the client area, so the whole
// window covers the given size), dialogs centred over their window, and
// controls named and placed at fixed positions of their parent.
#include <QAbstractItemView>
#include <QAnyStringView>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace jxc {

// Names `control` and places it at `at` in its parent's coordinates, as the
// form gives it (a name of chars is UTF-8); returns it, so that a control is
// made, named and placed in one line.
template <typename W>
W* Placed(W* control, QAnyStringView name, const QRect& at) {
  control->setObjectName(name.toString());
  control->setGeometry(at);
  return control;
}
template <typename W>
W* Placed(W* control, QAnyStringView name, int x, int y, int w, int h) {
  return Placed(control, name, QRect(x, y, w, h));
}

// Sizes `window` so that its outer size (frame included) is `outer`, now and
// again once the window manager has told the frame it adds. With `fixed` the
// operator cannot resize it; otherwise he may make it larger (or maximise it),
// never smaller than `outer`.
void SetOuterSize(QWidget* window, QSize outer, bool fixed);

// Places the window in the middle of its screen's work area.
void CenterOnScreen(QWidget* window);

// Places the dialog `window` centred over the window of `anchor` (kept inside
// that screen's work area), now and again when it is shown, once its frame is
// known. Without a visible anchor it goes to the middle of its screen.
void CenterOver(QWidget* window, QWidget* anchor);

// The width a title bar needs to show `title` whole: the text (window
// managers draw it bold) and the room of the icon and the buttons beside it.
int TitleBarWidth(const QString& title, const QFont& font);
// Makes the dialog `window` at least as wide as its title bar needs, so that
// a title naming a document shows the whole number.
void FitTitle(QWidget* window);

// Makes a popup list (a completer's) as wide as its longest entry whenever it
// opens, never narrower than the field it drops from.
void FitPopupToTexts(QAbstractItemView* popup);

}  // namespace jxc

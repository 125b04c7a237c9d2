#pragma once
// Outer window sizes as the forms give them: the frame the window manager adds
// is taken off the client area, so the whole window covers the given size.
#include <QSize>

class QWidget;

namespace jxc {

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

}  // namespace jxc

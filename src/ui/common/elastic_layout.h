#pragma once
// Controls placed at fixed positions, as the forms give them, that follow
// their container when it grows beyond the size they were laid out for: the
// lists take the room, the controls below or right of them move along, the
// rest stay where they are. At the design size (and below it) every control
// keeps exactly the geometry it was given.
#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace jxc {

// Which share of the container's growth each edge of a control moves by:
// 0 keeps the edge where it is, 1 moves it as far as the container's right
// (or bottom) edge moves.
struct Follow {
  double left = 0, top = 0, right = 0, bottom = 0;
};
inline constexpr Follow kGrow{0, 0, 1, 1};
inline constexpr Follow kGrowDown{0, 0, 0, 1};           // grows in height only
inline constexpr Follow kToBottomRight{1, 1, 1, 1};      // keeps its size, stays in the corner
inline constexpr Follow kToBottomLeft{0, 1, 0, 1};       // keeps its size, moves down with the bottom edge
inline constexpr Follow kToBottomGrowRight{0, 1, 1, 1};  // a strip under a growing list

// The size the main window's pages are laid out for: its page area at the
// window's default size.
inline constexpr QSize kPageDesignSize{913, 587};

class ElasticLayout : public QObject {
 public:
  // With a design size, the controls follow each resize of `container`;
  // without one the owner calls Fit with the growth itself.
  explicit ElasticLayout(QWidget* container, QSize designSize = QSize());

  // `control`'s present geometry is its design geometry.
  void Add(QWidget* control, Follow follow);
  // Places every control for `growth` beyond the design size (negative
  // growth counts as none).
  void Fit(QSize growth);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* control;
    QRect design;
    Follow follow;
  };
  QWidget* container_;
  QSize designSize_;
  std::vector<Entry> entries_;
};

}  // namespace jxc

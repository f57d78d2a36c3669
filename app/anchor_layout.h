// Keeps child controls at their design positions, with anchored edges at a fixed distance
// from the parent's edges when the parent is resized.
#pragma once

#include <vector>

#include <QRect>
#include <QSize>

class QWidget;

namespace app {

enum Anchor : unsigned {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
  kAnchorAll = 15,
};

// Where a control designed at `design` inside a parent of `designParent` lies in a parent of
// `parent`. An edge pair anchored on both sides stretches; anchored on the far side only, it
// moves; on neither side, it keeps its centre at the same proportion.
[[nodiscard]] QRect AnchoredRect(const QRect& design, unsigned anchors, const QSize& designParent,
                                 const QSize& parent);

class AnchorLayout {
 public:
  explicit AnchorLayout(QSize designParent) : designParent_(designParent) {}

  // Places the widget at its design rectangle and remembers it.
  void Add(QWidget* widget, const QRect& design, unsigned anchors);
  // Moves every control for the parent's new client size.
  void Apply(const QSize& parent) const;

 private:
  struct Control {
    QWidget* widget;
    QRect design;
    unsigned anchors;
  };
  QSize designParent_;
  std::vector<Control> controls_;
};

}  // namespace app

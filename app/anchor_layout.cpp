// Anchored placement of child controls.
#include "app/anchor_layout.h"

#include <QWidget>

namespace app {
namespace {

struct Span {
  int start;
  int length;
};

// Example for a design width of 300 and a new width of 400 (grow 100): anchored on both sides,
// length 50 becomes 150; far side only, start 100 becomes 200; neither side, centre 125 becomes
// 125*400/300 ≈ 166.7, so start is 141.
Span AnchoredSpan(int start, int length, bool nearAnchored, bool farAnchored, int designExtent, int extent) {
  const int grow = extent - designExtent;
  if (nearAnchored && farAnchored) {
    return {start, length + grow};
  }
  if (farAnchored) {
    return {start + grow, length};
  }
  // A zero or negative design extent would divide by zero, so the span keeps its design place.
  if (nearAnchored || designExtent <= 0) {
    return {start, length};
  }
  const double centre = (start + length / 2.0) * extent / designExtent;
  return {static_cast<int>(centre - length / 2.0), length};
}

}  // namespace

QRect AnchoredRect(const QRect& design, unsigned anchors, const QSize& designParent, const QSize& parent) {
  const Span x = AnchoredSpan(design.x(), design.width(), anchors & kAnchorLeft, anchors & kAnchorRight,
                              designParent.width(), parent.width());
  const Span y = AnchoredSpan(design.y(), design.height(), anchors & kAnchorTop, anchors & kAnchorBottom,
                              designParent.height(), parent.height());
  return QRect(x.start, y.start, x.length, y.length);
}

void AnchorLayout::Add(QWidget* widget, const QRect& design, unsigned anchors) {
  controls_.push_back({widget, design, anchors});
  // The widget sits at its design rectangle at once; Apply moves it later for other parent sizes.
  widget->setGeometry(design);
}

void AnchorLayout::Apply(const QSize& parent) const {
  for (const Control& c : controls_) {
    c.widget->setGeometry(AnchoredRect(c.design, c.anchors, designParent_, parent));
  }
}

}  // namespace app

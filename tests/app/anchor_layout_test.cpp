// Anchored placement of controls when their parent is resized.
#include "app/anchor_layout.h"

#include <gtest/gtest.h>

#include "tests/app/qt_print.h"

namespace app {
namespace {

// The parent grows by 100 by 50: anchored on both sides an axis stretches (30 to 130, 40 to 90),
// on the far side only it moves (10 to 110, 20 to 70), on the near side it stays put.
TEST(AnchoredRect, StretchesMovesOrKeepsEachAxisByItsAnchors) {
  const QSize design(521, 334);
  const QSize bigger(621, 384);  // 100 wider, 50 higher
  const QRect control(10, 20, 30, 40);
  const struct {
    unsigned anchors;
    QRect expected;
  } cases[] = {
      {kAnchorLeft | kAnchorTop, QRect(10, 20, 30, 40)},
      {kAnchorAll, QRect(10, 20, 130, 90)},
      {kAnchorRight | kAnchorBottom, QRect(110, 70, 30, 40)},
      {kAnchorLeft | kAnchorTop | kAnchorBottom, QRect(10, 20, 30, 90)},
      {kAnchorLeft | kAnchorRight | kAnchorBottom, QRect(10, 70, 130, 40)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnchoredRect(control, c.anchors, design, bigger), c.expected) << c.anchors;
    // At the design size every anchor set must give the control back unchanged.
    EXPECT_EQ(AnchoredRect(control, c.anchors, design, design), control) << c.anchors;
  }
}

TEST(AnchoredRect, KeepsAnUnanchoredAxisCentredInProportion) {
  // With no horizontal anchor the centre keeps its fraction: 100 of 200 becomes 200 of 400, so x
  // moves from 90 to 190.
  const QRect centred = AnchoredRect(QRect(90, 0, 20, 10), kAnchorTop, QSize(200, 100), QSize(400, 100));
  EXPECT_EQ(centred, QRect(190, 0, 20, 10));
}

}  // namespace
}  // namespace app

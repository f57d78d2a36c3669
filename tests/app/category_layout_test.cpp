// Geometry, hit-testing and visible-range search of the categorised button list.
#include "app/category_layout.h"

#include <gtest/gtest.h>

#include "tests/app/qt_print.h"

namespace app {
namespace {

using Kind = HitResult::Kind;

// Uses the default options. The width of 178 matches the list widget in the widget tests.
CategoryLayout ModuleListLayout(const std::vector<CategoryShape>& shapes, int width = 178) {
  CategoryLayout layout;  // caption rows of 20, full-width buttons of 24
  layout.Update(shapes, width);
  return layout;
}

// The cases probe the edge pixels of each area. {177, 43} is the last column and last row of
// button 0.0 (20 + 24 - 1). {-1, 30} and {178, 30} lie one pixel outside the width, and y 112 is
// one below the content.
TEST(CategoryLayout, HitTestFindsCaptionsBoxesAndButtonsOfAVerticalList) {
  // Category 0: caption 0..19, buttons 20..43 and 44..67; category 1: caption 68..87, button 88..111.
  const CategoryLayout layout = ModuleListLayout({{2, false}, {1, false}});
  const struct {
    QPoint point;
    HitResult expected;
  } cases[] = {
      {{50, 5}, {Kind::Caption, 0, -1}},
      {{7, 9}, {Kind::PlusMinus, 0, -1}},
      {{50, 20}, {Kind::Button, 0, 0}},
      {{177, 43}, {Kind::Button, 0, 0}},
      {{0, 44}, {Kind::Button, 0, 1}},
      {{50, 70}, {Kind::Caption, 1, -1}},
      {{50, 111}, {Kind::Button, 1, 0}},
      {{50, 112}, {}},
      {{-1, 30}, {}},
      {{178, 30}, {}},
  };
  // The point is streamed so that a failing case names itself.
  for (const auto& c : cases) {
    EXPECT_EQ(layout.HitTest(c.point), c.expected) << c.point.x() << "," << c.point.y();
  }
  EXPECT_EQ(layout.ContentHeight(), 112);
}

// Without category 0's buttons, caption 1 moves up to 20..39 and its button to 40..63. That gives
// a content height of 20 + 20 + 24 = 64.
TEST(CategoryLayout, CollapsedCategoryKeepsItsCaptionAndGivesUpItsButtons) {
  const CategoryLayout collapsed = ModuleListLayout({{2, true}, {1, false}});
  EXPECT_EQ(collapsed.HitTest({50, 30}), (HitResult{Kind::Caption, 1, -1}));
  EXPECT_EQ(collapsed.HitTest({50, 50}), (HitResult{Kind::Button, 1, 0}));
  EXPECT_TRUE(collapsed.ButtonRect(0, 0).isNull());
  EXPECT_EQ(collapsed.ButtonRect(1, 0), QRect(0, 40, 178, 24));
  EXPECT_EQ(collapsed.ContentHeight(), 64);

  // Expanding it again gives the first layout back.
  const CategoryLayout expanded = ModuleListLayout({{2, false}, {1, false}});
  EXPECT_EQ(expanded.ButtonRect(0, 1), QRect(0, 44, 178, 24));
  EXPECT_EQ(expanded.ButtonRect(1, 0), QRect(0, 88, 178, 24));
}

// The buttons start at x 16 (margin 3 plus caption bar 13) and y 3, and follow each other with no
// gap: 16..119, 120..223, 224..327. The content height is 3 + 24 + 3 = 30. {50, 1} lies in the top
// margin, and {330, 10} lies past the last button.
TEST(CategoryLayout, SideBySideFlowPutsButtonsOfTheGivenWidthRightOfTheCaptionBar) {
  CategoryLayoutOptions options;
  options.verticalCaptions = true;
  options.buttonWidth = 104;
  options.captionWidth = 13;
  options.margin = 3;
  CategoryLayout layout(options);
  layout.Update({{3, false}}, 337);
  const struct {
    QPoint point;
    HitResult expected;
  } cases[] = {
      {{16, 3}, {Kind::Button, 0, 0}},
      {{119, 26}, {Kind::Button, 0, 0}},
      {{120, 10}, {Kind::Button, 0, 1}},
      {{327, 10}, {Kind::Button, 0, 2}},
      {{330, 10}, {}},
      {{6, 8}, {Kind::PlusMinus, 0, -1}},
      {{6, 26}, {Kind::Caption, 0, -1}},
      {{50, 1}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layout.HitTest(c.point), c.expected) << c.point.x() << "," << c.point.y();
  }
  EXPECT_EQ(layout.ContentHeight(), 30);

  // A narrower list wraps the third button onto a second row.
  layout.Update({{3, false}}, 240);
  // At width 240, the third button would end at 16 + 3 * 104 - 1 = 327, so it wraps. It goes to x
  // 16 on the next row at y 3 + 24 = 27, which makes the height 3 + 48 + 3 = 54.
  EXPECT_EQ(layout.ButtonRect(0, 2), QRect(16, 27, 104, 24));
  EXPECT_EQ(layout.ContentHeight(), 54);
}

// The binary search must give exactly what a walk over every item gives.
std::vector<int> WalkVisible(const CategoryLayout& layout, int top, int height) {
  // A brute-force reference over every item. A zero-height band is an empty QRect, which
  // intersects nothing, so it agrees with VisibleItems(0, 0) being empty.
  std::vector<int> visible;
  const QRect band(0, top, layout.Width(), height);
  for (int i = 0; i < static_cast<int>(layout.Items().size()); ++i) {
    if (layout.Items()[i].rect.intersects(band)) visible.push_back(i);
  }
  return visible;
}

// The shapes include an empty category and a collapsed one. Bands run from 30 pixels above the
// content to 30 below it, in steps of 7. Heights go from a single pixel, through less than one
// button, up to a whole viewport.
TEST(CategoryLayout, VisibleItemsAreThoseThatIntersectTheBand) {
  CategoryLayoutOptions sideBySide;
  sideBySide.verticalCaptions = true;
  sideBySide.buttonWidth = 40;
  const struct {
    const char* name;
    CategoryLayoutOptions options;
    std::vector<CategoryShape> shapes;
  } cases[] = {
      {"vertical list", {}, {{5, false}, {0, false}, {40, false}, {7, true}, {3, false}}},
      {"side by side", sideBySide, {{5, false}, {0, false}, {12, false}, {7, true}, {3, false}}},
  };
  for (const auto& c : cases) {
    CategoryLayout layout(c.options);
    layout.Update(c.shapes, 178);
    for (int height : {1, 23, 100, 328}) {
      for (int top = -30; top < layout.ContentHeight() + 30; top += 7) {
        ASSERT_EQ(layout.VisibleItems(top, height), WalkVisible(layout, top, height))
            << c.name << ": band " << top << "+" << height;
      }
    }
    EXPECT_TRUE(layout.VisibleItems(0, 0).empty()) << c.name;
  }
}

// Band top 24 * 15000 = 360000, height 328. At most 328 / 24 + 2 = 15 buttons can touch it,
// allowing for partial ones at both ends.
TEST(CategoryLayout, VisibleItemsOfAHugeListAreOnlyAScreenful) {
  const CategoryLayout layout = ModuleListLayout({{30000, false}});
  const std::vector<int> visible = layout.VisibleItems(24 * 15000, 328);
  ASSERT_FALSE(visible.empty());
  EXPECT_LE(visible.size(), 328u / 24 + 2);
  EXPECT_GE(layout.Items()[visible.front()].rect.bottom(), 24 * 15000);
  EXPECT_LT(layout.Items()[visible.front()].rect.top(), 24 * 15000 + 328);
  // The last button's top is the 20-pixel caption plus 29999 buttons of 24.
  EXPECT_EQ(layout.HitTest({10, 20 + 24 * 29999}), (HitResult{Kind::Button, 0, 29999}));
}

}  // namespace
}  // namespace app

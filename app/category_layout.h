// Geometry and hit-testing of a categorised button list, without any widget: categories stacked
// top to bottom, each a caption bar followed (when expanded) by its buttons.
#pragma once

#include <vector>

#include <QPoint>
#include <QRect>

namespace app {

struct CategoryLayoutOptions {
  // Caption bar at the left, drawn vertically, with buttons side by side to its right;
  // otherwise a caption row above full-width buttons, one per row.
  bool verticalCaptions = false;
  int buttonWidth = 24;  // used by the side-by-side flow only
  int buttonHeight = 24;
  int captionHeight = 20;  // horizontal caption row
  int captionWidth = 18;   // vertical caption bar
  int margin = 3;          // around the buttons of a side-by-side category
  int plusMinusSize = 9;
};

// What the layout needs to know of one category.
struct CategoryShape {
  int buttons = 0;
  bool collapsed = false;
};

struct LayoutItem {
  enum class Kind { Caption, Button };
  Kind kind;
  int category;
  int button;  // -1 for a caption
  QRect rect;  // content coordinates
};

struct HitResult {
  enum class Kind { None, Caption, PlusMinus, Button };
  Kind kind = Kind::None;
  int category = -1;
  int button = -1;
  friend bool operator==(const HitResult&, const HitResult&) = default;
};

class CategoryLayout {
 public:
  explicit CategoryLayout(CategoryLayoutOptions options = {}) : options_(options) {}

  void Update(const std::vector<CategoryShape>& categories, int width);

  const CategoryLayoutOptions& Options() const { return options_; }
  int ContentHeight() const { return contentHeight_; }
  int Width() const { return width_; }
  const std::vector<LayoutItem>& Items() const { return items_; }

  QRect CategoryRect(int category) const;  // caption and buttons together
  QRect CaptionRect(int category) const;
  QRect PlusMinusRect(int category) const;
  // Empty when the category is collapsed or the button does not exist.
  QRect ButtonRect(int category, int button) const;

  // Index into Items() of a caption (button -1) or a shown button; -1 when there is none.
  [[nodiscard]] int ItemIndex(int category, int button) const;

  [[nodiscard]] HitResult HitTest(QPoint point) const;
  // Indices into Items() of what intersects the band [top, top + height), in item order.
  // Costs a binary search per visible category, not a walk over the whole list.
  [[nodiscard]] std::vector<int> VisibleItems(int top, int height) const;

 private:
  struct Block {
    QRect rect;
    int caption;      // item index of the caption
    int firstButton;  // item indices [firstButton, endButton)
    int endButton;
  };

  int FirstButtonEndingBelow(const Block& block, int y) const;

  CategoryLayoutOptions options_;
  std::vector<LayoutItem> items_;
  std::vector<Block> blocks_;
  int contentHeight_ = 0;
  int width_ = 0;
};

}  // namespace app

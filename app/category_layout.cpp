// Geometry and hit-testing of a categorised button list.
#include "app/category_layout.h"

#include <algorithm>

namespace app {

// Rebuilds every item and block from scratch. Each category adds its caption item and then its
// shown buttons, and y advances by each block's height. Blocks therefore touch end to end in
// category order, with non-decreasing tops. The binary searches in HitTest and VisibleItems rely
// on that order.
void CategoryLayout::Update(const std::vector<CategoryShape>& categories, int width) {
  items_.clear();
  blocks_.clear();
  width_ = std::max(width, 0);
  int y = 0;
  const CategoryLayoutOptions& o = options_;
  for (int c = 0; c < static_cast<int>(categories.size()); ++c) {
    const CategoryShape& shape = categories[c];
    // A collapsed category lays out no buttons, and a negative count is treated as zero.
    const int buttons = shape.collapsed ? 0 : std::max(shape.buttons, 0);
    Block block{};
    block.caption = static_cast<int>(items_.size());
    if (o.verticalCaptions) {
      const int left = o.captionWidth + o.margin;
      // At least one button per row, even when the width is narrower than one button. With width
      // 100, captionWidth 18 and margin 3: left is 21, and (100 - 21 - 3) / 24 gives 3 per row.
      // The divisor is clamped to at least 1.
      const int perRow = std::max(1, (width_ - left - o.margin) / std::max(o.buttonWidth, 1));
      // Rounds up and keeps at least one row, so an empty or collapsed category still gets a full
      // row height. For 7 buttons at 3 per row: (7 + 2) / 3 = 3 rows, and the height is 3 * 24 + 2
      // * 3 = 78.
      const int rows = std::max(1, (buttons + perRow - 1) / perRow);
      const int height = rows * o.buttonHeight + 2 * o.margin;
      items_.push_back({LayoutItem::Kind::Caption, c, -1, QRect(0, y, o.captionWidth, height)});
      block.firstButton = static_cast<int>(items_.size());
      for (int b = 0; b < buttons; ++b) {
        // Buttons fill a row left to right, then wrap. Button 4 at 3 per row lands in column 1 of
        // row 1.
        const QRect r(left + (b % perRow) * o.buttonWidth, y + o.margin + (b / perRow) * o.buttonHeight,
                      o.buttonWidth, o.buttonHeight);
        items_.push_back({LayoutItem::Kind::Button, c, b, r});
      }
      block.rect = QRect(0, y, width_, height);
    } else {
      items_.push_back({LayoutItem::Kind::Caption, c, -1, QRect(0, y, width_, o.captionHeight)});
      block.firstButton = static_cast<int>(items_.size());
      // The caption row comes first, then one full-width row per button. Two buttons give 20 + 2 *
      // 24 = 68; a collapsed category keeps only its caption row.
      int row = y + o.captionHeight;
      for (int b = 0; b < buttons; ++b, row += o.buttonHeight) {
        items_.push_back({LayoutItem::Kind::Button, c, b, QRect(0, row, width_, o.buttonHeight)});
      }
      block.rect = QRect(0, y, width_, row - y);
    }
    // With no buttons, firstButton equals endButton, so the block's button range is empty.
    block.endButton = static_cast<int>(items_.size());
    blocks_.push_back(block);
    y += block.rect.height();
  }
  contentHeight_ = y;
}

QRect CategoryLayout::CategoryRect(int category) const {
  if (category < 0 || category >= static_cast<int>(blocks_.size())) return {};
  return blocks_[category].rect;
}

QRect CategoryLayout::CaptionRect(int category) const {
  if (category < 0 || category >= static_cast<int>(blocks_.size())) return {};
  return items_[blocks_[category].caption].rect;
}

QRect CategoryLayout::PlusMinusRect(int category) const {
  const QRect caption = CaptionRect(category);
  if (caption.isNull()) return {};
  const int size = options_.plusMinusSize;
  if (options_.verticalCaptions) {
    // Vertical bar: the box is centred across the bar, 4 pixels below its top. Horizontal row: the
    // box is centred in height, 4 pixels from the left.
    return QRect(caption.x() + (caption.width() - size) / 2, caption.y() + 4, size, size);
  }
  return QRect(caption.x() + 4, caption.y() + (caption.height() - size) / 2, size, size);
}

QRect CategoryLayout::ButtonRect(int category, int button) const {
  if (category < 0 || category >= static_cast<int>(blocks_.size())) return {};
  const Block& block = blocks_[category];
  // Button indices count from 0 within the category. A collapsed category has an empty range, so
  // every index yields an empty rectangle.
  if (button < 0 || button >= block.endButton - block.firstButton) return {};
  return items_[block.firstButton + button].rect;
}

int CategoryLayout::ItemIndex(int category, int button) const {
  if (category < 0 || category >= static_cast<int>(blocks_.size())) return -1;
  const Block& block = blocks_[category];
  // A negative button means the category's caption.
  if (button < 0) return block.caption;
  return button < block.endButton - block.firstButton ? block.firstButton + button : -1;
}

// Buttons of a block have non-decreasing tops and bottoms, so their bottoms can be searched.
int CategoryLayout::FirstButtonEndingBelow(const Block& block, int y) const {
  const auto begin = items_.begin() + block.firstButton;
  const auto end = items_.begin() + block.endButton;
  // partition_point needs the predicate to hold for a prefix, which the non-decreasing bottoms
  // ensure. It returns the first button whose bottom is at or below y, or endButton when there is
  // none.
  const auto it = std::partition_point(begin, end, [y](const LayoutItem& item) { return item.rect.bottom() < y; });
  return static_cast<int>(it - items_.begin());
}

HitResult CategoryLayout::HitTest(QPoint point) const {
  if (point.x() < 0 || point.x() >= width_ || point.y() < 0) return {};
  // This finds the first block whose bottom reaches y. Because blocks are contiguous, it is the
  // only one that can hold the point. A point below the content yields blocks_.end().
  const auto block = std::partition_point(blocks_.begin(), blocks_.end(),
                                          [&](const Block& b) { return b.rect.bottom() < point.y(); });
  if (block == blocks_.end() || !block->rect.contains(point)) return {};
  const int category = static_cast<int>(block - blocks_.begin());
  if (items_[block->caption].rect.contains(point)) {
    // The box's hit area is widened by 2 pixels on each side. A click just beside the box still
    // reports PlusMinus, not Caption.
    const bool onBox = PlusMinusRect(category).adjusted(-2, -2, 2, 2).contains(point);
    return {onBox ? HitResult::Kind::PlusMinus : HitResult::Kind::Caption, category, -1};
  }
  // The scan starts at the first button that reaches y and stops once tops pass y. Side-by-side
  // rows hold several buttons, so x is checked per button. Points in margins or gaps give None.
  for (int i = FirstButtonEndingBelow(*block, point.y()); i < block->endButton; ++i) {
    const LayoutItem& item = items_[i];
    if (item.rect.top() > point.y()) break;
    if (item.rect.contains(point)) return {HitResult::Kind::Button, category, item.button};
  }
  return {};
}

std::vector<int> CategoryLayout::VisibleItems(int top, int height) const {
  std::vector<int> visible;
  if (height <= 0) return visible;
  // The bottom is inclusive, matching QRect::bottom(), which is top + height - 1.
  const int bottom = top + height - 1;
  auto block = std::partition_point(blocks_.begin(), blocks_.end(),
                                    [top](const Block& b) { return b.rect.bottom() < top; });
  for (; block != blocks_.end() && block->rect.top() <= bottom; ++block) {
    const QRect& caption = items_[block->caption].rect;
    // A caption is listed only when it overlaps the band. A vertical caption spans its whole
    // block, so it stays listed while any of its buttons is.
    if (caption.bottom() >= top && caption.top() <= bottom) visible.push_back(block->caption);
    for (int i = FirstButtonEndingBelow(*block, top); i < block->endButton; ++i) {
      if (items_[i].rect.top() > bottom) break;
      visible.push_back(i);
    }
  }
  return visible;
}

}  // namespace app

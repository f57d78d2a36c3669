// Painting and input of the categorised button list; geometry comes from CategoryLayout.
#include "app/category_buttons.h"

#include <algorithm>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "app/accessibility.h"
#include "app/window_fonts.h"

namespace app {

// Accessibility is installed first, so any query for this list already goes through the factory.
// One scroll-bar step equals one button's height.
CategoryButtons::CategoryButtons(CategoryLayoutOptions options, CategoryButtonsLook look, QWidget* parent)
    : QAbstractScrollArea(parent), layout_(options), look_(look) {
  InstallAccessibility();
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(options.buttonHeight);
  Relayout();
}

void CategoryButtons::SetCategories(std::vector<ButtonCategory> categories) {
  // Refs index the old categories, so the selection, the cursor, any pending press and the
  // type-ahead text are all cleared. The accessible reset then drops cached item interfaces.
  categories_ = std::move(categories);
  selected_ = {};
  current_ = {};
  pressed_ = {};
  search_.clear();
  Relayout();
  NotifyAccessibleReset(this);
}

bool CategoryButtons::IsCollapsed(int category) const {
  return category >= 0 && category < static_cast<int>(categories_.size()) && categories_[category].collapsed;
}

void CategoryButtons::SetCollapsed(int category, bool collapsed) {
  // Out-of-range indices and unchanged states return early, so no signal or notification fires
  // without a real change.
  if (category < 0 || category >= static_cast<int>(categories_.size())) return;
  if (categories_[category].collapsed == collapsed) return;
  categories_[category].collapsed = collapsed;
  // The cursor does not stay on a button that is no longer shown: it goes to its caption.
  if (collapsed && current_.category == category && current_.IsValid()) SetCurrentItem({category, -1});
  Relayout();
  NotifyAccessibleExpansion(this, category);
  if (collapsed) {
    emit categoryCollapsed(category);
  } else {
    emit categoryExpanded(category);
  }
}

void CategoryButtons::SetSelectedButton(ButtonRef button) {
  // A ref beyond the categories or buttons becomes empty. A real change then repaints, notifies
  // accessibility and emits the signal, in that order.
  if (button.IsValid() && (button.category >= static_cast<int>(categories_.size()) ||
                           button.button >= categories_[button.category].buttons.size())) {
    button = {};
  }
  if (!button.IsValid()) button = {};
  if (button == selected_) return;
  const ButtonRef previous = selected_;
  selected_ = button;
  viewport()->update();
  NotifyAccessibleSelection(this, previous, selected_);
  emit selectedButtonChanged(selected_);
}

void CategoryButtons::SetCurrentItem(ButtonRef item) {
  // The cursor may rest on a caption or a button. A ref whose category or button is out of range
  // becomes empty.
  if (item.category < 0 || item.category >= static_cast<int>(categories_.size()) ||
      (item.IsValid() && item.button >= categories_[item.category].buttons.size())) {
    item = {};
  }
  // Every caption ref is stored with button -1, the form that PaintCaption and the comparisons
  // elsewhere use.
  if (item.IsCaption()) item.button = -1;
  if (item == current_) return;
  current_ = item;
  viewport()->update();
  // Screen readers hear of cursor moves only while the list has focus.
  if (hasFocus()) NotifyAccessibleFocus(this, current_);
}

QRect CategoryButtons::ButtonRect(ButtonRef button) const {
  // The layout works in content coordinates; subtracting the scroll value gives viewport
  // coordinates. A null rect, for an item not laid out, stays null.
  const QRect r = layout_.ButtonRect(button.category, button.button);
  return r.isNull() ? r : r.translated(0, -verticalScrollBar()->value());
}

QRect CategoryButtons::CaptionRect(int category) const {
  const QRect r = layout_.CaptionRect(category);
  return r.isNull() ? r : r.translated(0, -verticalScrollBar()->value());
}

// Scrolls the least distance needed. Example: viewport 100 high at value 0, button top 150 and
// bottom 169, gives value 70 so the bottom row is 169.
void CategoryButtons::EnsureVisible(ButtonRef item) {
  const QRect r = item.IsCaption() ? layout_.CaptionRect(item.category)
                                   : layout_.ButtonRect(item.category, item.button);
  if (r.isNull()) return;
  QScrollBar* bar = verticalScrollBar();
  const int height = viewport()->height();
  // A button brought in at the top would lie under its pinned caption: keep a caption's room.
  const bool pins = item.IsValid() && !layout_.Options().verticalCaptions;
  // Example: with a caption height of 20, a button at top 150 scrolls up to 130, which leaves room
  // for its pinned caption.
  const int top = pins ? std::max(r.top() - layout_.Options().captionHeight, 0) : r.top();
  if (top < bar->value()) {
    bar->setValue(top);
  } else if (r.bottom() >= bar->value() + height) {
    bar->setValue(r.bottom() + 1 - height);
  }
}

// A caption is pinned only when captions are horizontal and the list is scrolled, and only when
// the item at the view's top edge is a button whose caption lies above that edge. Otherwise the
// result is -1.
int CategoryButtons::PinnedCategory() const {
  if (layout_.Options().verticalCaptions) return -1;
  const int offset = verticalScrollBar()->value();
  if (offset <= 0) return -1;
  const HitResult hit = layout_.HitTest({0, offset});
  if (hit.kind != HitResult::Kind::Button) return -1;
  return layout_.CaptionRect(hit.category).top() < offset ? hit.category : -1;
}

// Where a horizontal caption's text goes: right of its plus/minus box, 2 px in from the right.
static QRect CaptionTextRect(QRect caption, QRect box) {
  // Example: a box with right edge 14 starts the text at x 19; the text ends 2 px in from the
  // caption's right.
  return caption.adjusted(box.right() + 5 - caption.left(), 0, -2, 0);
}

QFont CategoryButtons::CaptionFont() const {
  QFont bold = font();
  bold.setBold(true);
  return bold;
}

// The pinned caption's place in the viewport: at the top, pushed up by the next category.
static QRect PinnedRect(const CategoryLayout& layout, int category, int offset) {
  // Example: a block ending at content y 299 with offset 290 gives blockEnd 10; with a caption 20
  // high the top is -10, so the next category pushes it halfway out.
  const QRect caption = layout.CaptionRect(category);
  const int blockEnd = layout.CategoryRect(category).bottom() + 1 - offset;
  const int top = std::min(0, blockEnd - caption.height());
  return QRect(0, top, caption.width(), caption.height());
}

HitResult CategoryButtons::HitAt(QPoint viewportPoint) const {
  const int pinned = PinnedCategory();
  // The pinned caption is drawn over the content, so it is hit-tested first. Its plus/minus box
  // counts 2 px wider on each side.
  if (pinned >= 0) {
    const QRect rect = PinnedRect(layout_, pinned, verticalScrollBar()->value());
    if (rect.contains(viewportPoint)) {
      const QRect box = layout_.PlusMinusRect(pinned).translated(0, rect.top() - layout_.CaptionRect(pinned).top());
      const bool onBox = box.adjusted(-2, -2, 2, 2).contains(viewportPoint);
      return {onBox ? HitResult::Kind::PlusMinus : HitResult::Kind::Caption, pinned, -1};
    }
  }
  return layout_.HitTest(ContentPoint(viewportPoint));
}

int CategoryButtons::ButtonTextWidth() const {
  // Face 2 px in at each side, text 6 px in at the left and 4 at the right (see PaintButton).
  const int buttonWidth = layout_.Options().verticalCaptions ? layout_.Options().buttonWidth : layout_.Width();
  // Example: a 200-px button leaves 186 px for text; the result never goes below 0.
  return std::max(buttonWidth - 14, 0);
}

QString CategoryButtons::ToolTipAt(QPoint viewportPoint) const {
  const HitResult hit = HitAt(viewportPoint);
  if (hit.kind == HitResult::Kind::Button) {
    const QString& caption = categories_[hit.category].buttons[hit.button];
    // A tooltip appears only when the caption is too wide, that is when painting elides it.
    return TextWidth(buttonFont_, caption) > ButtonTextWidth() ? caption : QString();
  }
  if (hit.kind == HitResult::Kind::Caption || hit.kind == HitResult::Kind::PlusMinus) {
    const QString& caption = categories_[hit.category].caption;
    if (layout_.Options().verticalCaptions || caption.isEmpty()) return {};
    const QRect text = CaptionTextRect(layout_.CaptionRect(hit.category), layout_.PlusMinusRect(hit.category));
    return TextWidth(CaptionFont(), caption) > text.width() ? caption : QString();
  }
  return {};
}

void CategoryButtons::FitButtonFont() {
  buttonFont_ = font();
  if (!look_.fitCaptions) return;
  QStringList captions;
  for (const ButtonCategory& c : categories_) captions += c.buttons;
  // One font for all buttons, fitted so the widest caption fits ButtonTextWidth. Without
  // fitCaptions the widget's font is used unchanged.
  buttonFont_ = FitFont(font(), captions, ButtonTextWidth());
}

void CategoryButtons::Relayout() {
  std::vector<CategoryShape> shapes;
  shapes.reserve(categories_.size());
  for (const ButtonCategory& c : categories_) {
    shapes.push_back({static_cast<int>(c.buttons.size()), c.collapsed});
  }
  layout_.Update(shapes, viewport()->width());
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(std::max(viewport()->height(), 1));
  // The range is the content height beyond the viewport, so a list that fits has range 0 and the
  // bar may hide.
  bar->setRange(0, std::max(0, layout_.ContentHeight() - viewport()->height()));
  // Showing or hiding the scroll bar narrows or widens the viewport: lay out again for that width.
  if (layout_.Width() != viewport()->width()) {
    layout_.Update(shapes, viewport()->width());
  }
  // The captions' room follows the width just laid out.
  FitButtonFont();
  viewport()->update();
}

QPoint CategoryButtons::ContentPoint(QPoint viewportPoint) const {
  return viewportPoint + QPoint(0, verticalScrollBar()->value());
}

void CategoryButtons::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int offset = verticalScrollBar()->value();
  const QRect view = viewport()->rect();
  painter.fillRect(view, palette().color(QPalette::Window));
  // Only items in the visible band are painted, shifted by the scroll value.
  for (int index : layout_.VisibleItems(offset, view.height())) {
    const LayoutItem& item = layout_.Items()[index];
    const QRect rect = item.rect.translated(0, -offset);
    if (item.kind == LayoutItem::Kind::Caption) {
      PaintCaption(painter, item.category, rect);
    } else {
      PaintButton(painter, item, rect);
    }
  }
  const int pinned = PinnedCategory();
  // The pinned caption is painted last, so it covers the buttons scrolled under it.
  if (pinned >= 0) PaintCaption(painter, pinned, PinnedRect(layout_, pinned, offset));
}

void CategoryButtons::PaintFocus(QPainter& painter, QRect rect) {
  // The focus frame needs both focus and keyboard use (Tab focus or a key press), so a mouse click
  // alone shows no frame.
  if (!hasFocus() || !keyboardUsed_) return;
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}

void CategoryButtons::PaintCaption(QPainter& painter, int categoryIndex, QRect rect) {
  const ButtonCategory& category = categories_[categoryIndex];
  const CategoryLayoutOptions& o = layout_.Options();
  // The category's colour fills its whole block; in the side-by-side flow the block is the
  // caption bar's height, so fill the row behind the buttons too.
  const QRect block = o.verticalCaptions ? QRect(0, rect.y(), viewport()->width(), rect.height()) : rect;
  painter.fillRect(block, category.color);
  if (look_.gradientFill && !o.verticalCaptions) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, category.color.lighter(112));
    gradient.setColorAt(1, category.color.darker(108));
    painter.fillRect(rect, gradient);
  }
  const QRect laidOut = layout_.CaptionRect(categoryIndex);
  // The box is shifted with the caption because a pinned caption is drawn away from its laid-out
  // place.
  const QRect box = layout_.PlusMinusRect(categoryIndex).translated(0, rect.y() - laidOut.y());
  if (look_.usePlusMinus) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.fillRect(box, Qt::white);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const int midY = box.center().y();
    const int midX = box.center().x();
    painter.drawLine(box.left() + 2, midY, box.right() - 2, midY);
    // The vertical stroke turns the minus into a plus, shown for a collapsed category.
    if (category.collapsed) painter.drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
  }
  if (current_ == ButtonRef{categoryIndex, -1}) PaintFocus(painter, rect.adjusted(1, 1, -1, -1));
  if (category.caption.isEmpty()) return;
  painter.setFont(CaptionFont());
  painter.setPen(palette().color(QPalette::WindowText));
  if (o.verticalCaptions) {
    painter.save();
    // The origin moves to the caption's bottom centre and rotates -90°, so the text reads from
    // bottom to top. Its length leaves room for the box plus 6 px.
    painter.translate(rect.left() + rect.width() / 2, rect.bottom());
    painter.rotate(-90);
    const QRect text(0, -rect.width() / 2, rect.height() - box.height() - 6, rect.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, category.caption);
    painter.restore();
  } else {
    const QRect text = CaptionTextRect(rect, box);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(category.caption, Qt::ElideRight, text.width()));
  }
}

void CategoryButtons::PaintButton(QPainter& painter, const LayoutItem& item, QRect rect) {
  const ButtonCategory& category = categories_[item.category];
  const bool selected = selected_ == ButtonRef{item.category, item.button};
  const CategoryLayoutOptions& o = layout_.Options();
  if (!o.verticalCaptions) painter.fillRect(rect, category.color);
  // The face sits 2 px in at the sides and 1 px at the top and bottom. With the text's 6 px and 4
  // px insets this gives the 14 px that ButtonTextWidth subtracts.
  const QRect face = rect.adjusted(2, 1, -2, -1);
  const QColor color = selected ? look_.selectedColor : look_.buttonColor;
  if (look_.gradientFill) {
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, color.lighter(104));
    gradient.setColorAt(1, color.darker(110));
    painter.fillRect(face, gradient);
  } else {
    painter.fillRect(face, color);
  }
  painter.setPen(color.darker(150));
  painter.drawRect(face.adjusted(0, 0, -1, -1));
  if (current_ == ButtonRef{item.category, item.button}) PaintFocus(painter, face.adjusted(2, 2, -2, -2));
  painter.setFont(buttonFont_);
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect text = face.adjusted(6, 0, -4, 0);
  const QString caption = categories_[item.category].buttons[item.button];
  const Qt::Alignment align = o.verticalCaptions ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
  painter.drawText(text, align, painter.fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
}

void CategoryButtons::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void CategoryButtons::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // A font change refits the button font and repaints; the layout geometry stays as it was.
  if (event->type() == QEvent::FontChange) {
    FitButtonFont();
    viewport()->update();
  }
}

bool CategoryButtons::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = ToolTipAt(help->pos());
    // With no tip for the point, any shown tip is hidden; the event is still reported as handled.
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void CategoryButtons::scrollContentsBy(int, int) {
  // Painting reads the scroll value directly, so a scroll only needs a repaint; nothing is moved.
  viewport()->update();
}

void CategoryButtons::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Reaching the list with Tab or Backtab counts as keyboard use and shows the focus frame.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) keyboardUsed_ = true;
  if (!current_.IsValid() && !current_.IsCaption()) {
    // Focus alone selects nothing: the cursor starts on the selection or the first stop.
    SetCurrentItem(selected_.IsValid() ? selected_ : StopFrom(-1, 1));
  } else {
    NotifyAccessibleFocus(this, current_);
  }
  viewport()->update();
}

void CategoryButtons::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void CategoryButtons::mousePressEvent(QMouseEvent* event) {
  // The press is remembered as what it hit; a press with another button clears it.
  pressed_ = event->button() == Qt::LeftButton ? HitAt(event->position().toPoint()) : HitResult{};
}

void CategoryButtons::mouseReleaseEvent(QMouseEvent* event) {
  const HitResult pressed = pressed_;
  pressed_ = {};
  if (event->button() != Qt::LeftButton) return;
  const HitResult hit = HitAt(event->position().toPoint());
  // A click is a press and a release on the same thing.
  if (hit.kind == HitResult::Kind::None || hit.category != pressed.category || hit.button != pressed.button) {
    return;
  }
  const ButtonRef item{hit.category, hit.kind == HitResult::Kind::Button ? hit.button : -1};
  // A caption becomes the cursor only in a list that selects while navigating; a button always
  // does.
  if (item.IsValid() || look_.selectOnNavigate) SetCurrentItem(item);
  Activate(item);
}

void CategoryButtons::Activate(ButtonRef item) {
  // A button is selected and reported as clicked, a caption toggles its category, and an empty ref
  // does nothing.
  if (item.IsValid()) {
    ClickButton(item);
  } else if (item.IsCaption()) {
    SetCollapsed(item.category, !IsCollapsed(item.category));
  }
}

void CategoryButtons::ClickButton(ButtonRef button) {
  SetSelectedButton(button);
  emit buttonClicked(button);
}

bool CategoryButtons::IsStop(const LayoutItem& item) const {
  // Buttons are always stops for the cursor; captions are stops only in lists that select while
  // navigating.
  return item.kind == LayoutItem::Kind::Button || look_.selectOnNavigate;
}

ButtonRef CategoryButtons::StopFrom(int itemIndex, int step) const {
  const std::vector<LayoutItem>& items = layout_.Items();
  // The search starts strictly after itemIndex, so -1 with step 1 finds the first stop and the
  // item count with step -1 finds the last.
  for (int i = itemIndex + step; i >= 0 && i < static_cast<int>(items.size()); i += step) {
    if (IsStop(items[i])) return {items[i].category, items[i].button};
  }
  return {};
}

ButtonRef CategoryButtons::EdgeButton(bool last) const {
  const std::vector<LayoutItem>& items = layout_.Items();
  const int count = static_cast<int>(items.size());
  for (int n = 0; n < count; ++n) {
    const LayoutItem& item = items[last ? count - 1 - n : n];
    if (item.kind == LayoutItem::Kind::Button) return {item.category, item.button};
  }
  // With no button at all, this falls back to the first or last stop, which can be a caption.
  return StopFrom(last ? count : -1, last ? -1 : 1);
}

// A page away from the cursor, on a button where one lies that way.
ButtonRef CategoryButtons::PageTarget(int step) const {
  const int from = layout_.ItemIndex(current_.category, current_.button);
  if (from < 0) return EdgeButton(step < 0);
  const std::vector<LayoutItem>& items = layout_.Items();
  // A page is the viewport height less one button row, so one row stays in view; it is at least 1.
  const int page = std::max(viewport()->height() - layout_.Options().buttonHeight, 1);
  const int target = items[from].rect.top() + step * page;
  int i = from;
  // Example: a 200-px viewport with 20-px buttons gives a page of 180; stepping down from an item
  // at top 40 walks to the last item whose top is at most 220.
  while (i + step >= 0 && i + step < static_cast<int>(items.size()) &&
         (step > 0 ? items[i + step].rect.top() <= target : items[i + step].rect.top() >= target)) {
    i += step;
  }
  if (items[i].kind == LayoutItem::Kind::Button) return {items[i].category, items[i].button};
  // Landed on a caption: the next button beyond it, else the last one short of it.
  for (int s : {step, -step}) {
    for (int j = i + s; j >= 0 && j < static_cast<int>(items.size()); j += s) {
      if (items[j].kind == LayoutItem::Kind::Button) return {items[j].category, items[j].button};
    }
  }
  return {items[i].category, -1};
}

void CategoryButtons::MoveTo(ButtonRef item) {
  // An empty target is ignored, so moving past either end leaves the cursor where it is.
  if (!item.IsValid() && !item.IsCaption()) return;
  SetCurrentItem(item);
  EnsureVisible(item);
  // In a list that selects while navigating, landing on a new button also clicks it; the current
  // selection is not clicked again.
  if (look_.selectOnNavigate && item.IsValid() && !(item == selected_)) ClickButton(item);
}

ButtonRef CategoryButtons::FindByPrefix(const QString& prefix, ButtonRef from, bool skipFrom) const {
  // Every module in list order, collapsed categories too, once round from the cursor.
  std::vector<ButtonRef> order;
  int start = 0;
  for (int c = 0; c < static_cast<int>(categories_.size()); ++c) {
    // start is the position of from's button in order; for a caption it is its category's first
    // button.
    if (c == from.category) start = static_cast<int>(order.size()) + std::max(from.button, 0);
    for (int b = 0; b < categories_[c].buttons.size(); ++b) order.push_back({c, b});
  }
  if (order.empty()) return {};
  const bool onButton = from.IsValid();
  // Skipping the cursor's own button lets a repeated letter move on; the modulo wraps the search
  // once round the whole list.
  const int first = start + (skipFrom && onButton ? 1 : 0);
  for (size_t n = 0; n < order.size(); ++n) {
    const ButtonRef candidate = order[(first + n) % order.size()];
    if (categories_[candidate.category].buttons[candidate.button].startsWith(prefix, Qt::CaseInsensitive)) {
      return candidate;
    }
  }
  return {};
}

void CategoryButtons::TypeAhead(const QString& text) {
  // A pause longer than the system's keyboard input interval starts a new search text.
  if (!searchTimer_.isValid() || searchTimer_.elapsed() > QApplication::keyboardInputInterval()) search_.clear();
  searchTimer_.start();
  search_ += text;
  // The same letter again steps to the next name with it; more letters narrow the name.
  const bool repeated = std::all_of(search_.begin(), search_.end(),
                                    [&](QChar ch) { return ch.toCaseFolded() == search_.front().toCaseFolded(); });
  // Example: "aa" searches "a" starting after the cursor's button, while "ab" searches "ab"
  // starting on it.
  const QString prefix = repeated ? search_.left(1) : search_;
  const ButtonRef found = FindByPrefix(prefix, current_, repeated);
  if (!found.IsValid()) return;
  // FindByPrefix also searches collapsed categories, so the found button's category is expanded
  // before the cursor moves there.
  SetCollapsed(found.category, false);
  MoveTo(found);
}

void CategoryButtons::keyPressEvent(QKeyEvent* event) {
  if (!keyboardUsed_) {
    // The first key press marks keyboard use and repaints so the focus frame appears.
    keyboardUsed_ = true;
    viewport()->update();
  }
  const int at = layout_.ItemIndex(current_.category, current_.button);
  const bool list = look_.selectOnNavigate;
  // Shift is allowed, so capital letters still type ahead.
  const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  // Without a cursor, the first move lands on the first stop (the last, going back).
  const auto step = [&](int direction) {
    return at < 0 ? StopFrom(direction > 0 ? -1 : static_cast<int>(layout_.Items().size()), direction)
                  : StopFrom(at, direction);
  };
  switch (event->key()) {
    case Qt::Key_Down:
      MoveTo(step(1));
      return;
    case Qt::Key_Up:
      MoveTo(step(-1));
      return;
    case Qt::Key_Right:
      // In a list that does not select while navigating, Right and Left move like Down and Up.
      // Otherwise Right expands a collapsed caption or steps onto its first button.
      if (!list) {
        MoveTo(step(1));
      } else if (current_.IsCaption() && IsCollapsed(current_.category)) {
        SetCollapsed(current_.category, false);
      } else if (current_.IsCaption()) {
        // Onto the category's first button, if it has one.
        if (const ButtonRef first = StopFrom(at, 1); first.category == current_.category) MoveTo(first);
      }
      return;
    case Qt::Key_Left:
      if (!list) {
        MoveTo(step(-1));
      } else if (current_.category >= 0) {
        SetCollapsed(current_.category, true);
        MoveTo({current_.category, -1});
      }
      return;
    case Qt::Key_Home:
      // A list that selects while navigating goes to its first or last button; the other look goes
      // to its first or last stop.
      MoveTo(list ? EdgeButton(false) : StopFrom(-1, 1));
      return;
    case Qt::Key_End:
      MoveTo(list ? EdgeButton(true) : StopFrom(static_cast<int>(layout_.Items().size()), -1));
      return;
    case Qt::Key_PageDown:
      MoveTo(PageTarget(1));
      return;
    case Qt::Key_PageUp:
      MoveTo(PageTarget(-1));
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Activate(current_);
      return;
    case Qt::Key_Space:
      // Space activates unless a name is being typed within the input interval; then it becomes
      // part of the search text.
      if (search_.isEmpty() || !searchTimer_.isValid() ||
          searchTimer_.elapsed() > QApplication::keyboardInputInterval()) {
        Activate(current_);
        return;
      }
      break;  // a blank inside a name being typed
    default:
      break;
  }
  const QString text = event->text();
  // A printable key without Ctrl, Alt or Meta types ahead in a list that selects while navigating;
  // any other key goes to the scroll area.
  if (list && plain && !text.isEmpty() && text.front().isPrint()) {
    TypeAhead(text);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace app

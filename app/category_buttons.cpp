// Painting and input of the categorised button list; geometry comes from CategoryLayout.
#include "app/category_buttons.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace app {

CategoryButtons::CategoryButtons(CategoryLayoutOptions options, CategoryButtonsLook look, QWidget* parent)
    : QAbstractScrollArea(parent), layout_(options), look_(look) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(options.buttonHeight);
  Relayout();
}

void CategoryButtons::SetCategories(std::vector<ButtonCategory> categories) {
  categories_ = std::move(categories);
  selected_ = {};
  pressed_ = {};
  Relayout();
}

bool CategoryButtons::IsCollapsed(int category) const {
  return category >= 0 && category < static_cast<int>(categories_.size()) && categories_[category].collapsed;
}

void CategoryButtons::SetCollapsed(int category, bool collapsed) {
  if (category < 0 || category >= static_cast<int>(categories_.size())) return;
  if (categories_[category].collapsed == collapsed) return;
  categories_[category].collapsed = collapsed;
  Relayout();
  if (collapsed) {
    emit categoryCollapsed(category);
  } else {
    emit categoryExpanded(category);
  }
}

void CategoryButtons::SetSelectedButton(ButtonRef button) {
  if (button.IsValid() && (button.category >= static_cast<int>(categories_.size()) ||
                           button.button >= categories_[button.category].buttons.size())) {
    button = {};
  }
  if (!button.IsValid()) button = {};
  if (button == selected_) return;
  selected_ = button;
  viewport()->update();
  emit selectedButtonChanged(selected_);
}

QRect CategoryButtons::ButtonRect(ButtonRef button) const {
  const QRect r = layout_.ButtonRect(button.category, button.button);
  return r.isNull() ? r : r.translated(0, -verticalScrollBar()->value());
}

QRect CategoryButtons::CaptionRect(int category) const {
  const QRect r = layout_.CaptionRect(category);
  return r.isNull() ? r : r.translated(0, -verticalScrollBar()->value());
}

void CategoryButtons::EnsureVisible(ButtonRef button) {
  const QRect r = layout_.ButtonRect(button.category, button.button);
  if (r.isNull()) return;
  QScrollBar* bar = verticalScrollBar();
  const int height = viewport()->height();
  if (r.top() < bar->value()) {
    bar->setValue(r.top());
  } else if (r.bottom() >= bar->value() + height) {
    bar->setValue(r.bottom() + 1 - height);
  }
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
  bar->setRange(0, std::max(0, layout_.ContentHeight() - viewport()->height()));
  // Showing or hiding the scroll bar narrows or widens the viewport: lay out again for that width.
  if (layout_.Width() != viewport()->width()) {
    layout_.Update(shapes, viewport()->width());
  }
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
  for (int index : layout_.VisibleItems(offset, view.height())) {
    const LayoutItem& item = layout_.Items()[index];
    const QRect rect = item.rect.translated(0, -offset);
    if (item.kind == LayoutItem::Kind::Caption) {
      PaintCaption(painter, item, rect);
    } else {
      PaintButton(painter, item, rect);
    }
  }
}

void CategoryButtons::PaintCaption(QPainter& painter, const LayoutItem& item, QRect rect) {
  const ButtonCategory& category = categories_[item.category];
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
  const QRect box = layout_.PlusMinusRect(item.category).translated(0, rect.y() - item.rect.y());
  if (look_.usePlusMinus) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.fillRect(box, Qt::white);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const int midY = box.center().y();
    const int midX = box.center().x();
    painter.drawLine(box.left() + 2, midY, box.right() - 2, midY);
    if (category.collapsed) painter.drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
  }
  if (category.caption.isEmpty()) return;
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(palette().color(QPalette::WindowText));
  if (o.verticalCaptions) {
    painter.save();
    painter.translate(rect.left() + rect.width() / 2, rect.bottom());
    painter.rotate(-90);
    const QRect text(0, -rect.width() / 2, rect.height() - box.height() - 6, rect.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, category.caption);
    painter.restore();
  } else {
    const QRect text = rect.adjusted(box.right() + 5 - rect.left(), 0, -2, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(category.caption, Qt::ElideRight, text.width()));
  }
}

void CategoryButtons::PaintButton(QPainter& painter, const LayoutItem& item, QRect rect) {
  const ButtonCategory& category = categories_[item.category];
  const bool selected = selected_ == ButtonRef{item.category, item.button};
  const CategoryLayoutOptions& o = layout_.Options();
  if (!o.verticalCaptions) painter.fillRect(rect, category.color);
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
  painter.setFont(font());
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

void CategoryButtons::scrollContentsBy(int, int) {
  viewport()->update();
}

void CategoryButtons::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton ? layout_.HitTest(ContentPoint(event->position().toPoint()))
                                                : HitResult{};
}

void CategoryButtons::mouseReleaseEvent(QMouseEvent* event) {
  const HitResult pressed = pressed_;
  pressed_ = {};
  if (event->button() != Qt::LeftButton) return;
  const HitResult hit = layout_.HitTest(ContentPoint(event->position().toPoint()));
  // A click is a press and a release on the same thing.
  if (hit.kind == HitResult::Kind::None || hit.category != pressed.category || hit.button != pressed.button) {
    return;
  }
  if (hit.kind == HitResult::Kind::Button) {
    ClickButton({hit.category, hit.button});
  } else {
    SetCollapsed(hit.category, !IsCollapsed(hit.category));
  }
}

void CategoryButtons::ClickButton(ButtonRef button) {
  SetSelectedButton(button);
  emit buttonClicked(button);
}

void CategoryButtons::keyPressEvent(QKeyEvent* event) {
  // Up and down walk the buttons of the expanded categories; Enter clicks the selected one.
  const auto next = [this](ButtonRef from, int step) -> ButtonRef {
    constexpr int kLast = -2;  // the last button of whatever category the walk enters
    int c = from.IsValid() ? from.category : (step > 0 ? 0 : static_cast<int>(categories_.size()) - 1);
    int b = from.IsValid() ? from.button + step : (step > 0 ? 0 : kLast);
    while (c >= 0 && c < static_cast<int>(categories_.size())) {
      const int count = categories_[c].collapsed ? 0 : static_cast<int>(categories_[c].buttons.size());
      if (b == kLast) b = count - 1;
      if (b >= 0 && b < count) return {c, b};
      c += step;
      b = step > 0 ? 0 : kLast;
    }
    return from;
  };
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
      const ButtonRef target = next(selected_, event->key() == Qt::Key_Down ? 1 : -1);
      if (target.IsValid() && !(target == selected_)) {
        ClickButton(target);
        EnsureVisible(target);
      }
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (selected_.IsValid()) ClickButton(selected_);
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

}  // namespace app

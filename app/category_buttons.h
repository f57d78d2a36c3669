// A categorised button list: a thin widget over CategoryLayout that paints the visible rows,
// scrolls when its content is taller than itself and forwards clicks and keys.
#pragma once

#include <vector>

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include "app/category_layout.h"

namespace app {

struct ButtonCategory {
  QString caption;
  QColor color;
  bool collapsed = false;
  QStringList buttons;
};

// A button, or with button -1 the caption of its category (see IsCaption).
struct ButtonRef {
  int category = -1;
  int button = -1;
  bool IsValid() const { return category >= 0 && button >= 0; }
  bool IsCaption() const { return category >= 0 && button < 0; }
  friend bool operator==(const ButtonRef&, const ButtonRef&) = default;
};

struct CategoryButtonsLook {
  QColor buttonColor;
  QColor selectedColor;
  bool gradientFill = true;
  bool usePlusMinus = true;
  // A list of things to pick: moving the keyboard cursor onto a button clicks it, and captions
  // are stops of the cursor. Otherwise a bar of commands: the cursor only moves the focus
  // between buttons, and Space or Enter presses the focused one.
  bool selectOnNavigate = true;
  // Shrink the buttons' font until every caption fits (fixed captions, such as commands).
  bool fitCaptions = false;
};

class CategoryButtons : public QAbstractScrollArea {
  Q_OBJECT

 public:
  CategoryButtons(CategoryLayoutOptions options, CategoryButtonsLook look, QWidget* parent = nullptr);

  void SetCategories(std::vector<ButtonCategory> categories);
  const std::vector<ButtonCategory>& Categories() const { return categories_; }
  const CategoryButtonsLook& Look() const { return look_; }

  bool IsCollapsed(int category) const;
  // Emits categoryCollapsed or categoryExpanded when the state changes.
  void SetCollapsed(int category, bool collapsed);

  ButtonRef SelectedButton() const { return selected_; }
  // Emits selectedButtonChanged when the selection changes; an invalid ref clears it.
  void SetSelectedButton(ButtonRef button);

  // The keyboard cursor: the item the focus indicator marks while the list has the focus.
  ButtonRef CurrentItem() const { return current_; }
  void SetCurrentItem(ButtonRef item);
  // What a click does: a button is selected and reported, a caption toggles its category.
  void Activate(ButtonRef item);

  const CategoryLayout& Layout() const { return layout_; }
  // Rectangles in viewport coordinates (scrolling applied): where a click lands.
  QRect ButtonRect(ButtonRef button) const;
  QRect CaptionRect(int category) const;
  // Scrolls as little as needed to show the button (or caption), clear of the pinned caption.
  void EnsureVisible(ButtonRef item);
  // The category whose caption is pinned at the top because it scrolled away while some of its
  // buttons are still in view; -1 when none is.
  int PinnedCategory() const;
  // What lies under a viewport point, the pinned caption included.
  [[nodiscard]] HitResult HitAt(QPoint viewportPoint) const;
  // The full caption under a viewport point when it is shown cut, else empty.
  [[nodiscard]] QString ToolTipAt(QPoint viewportPoint) const;
  // The font of the button captions (the widget's font, or a fitted one).
  const QFont& ButtonFont() const { return buttonFont_; }
  // The width a button's caption may take without being cut.
  int ButtonTextWidth() const;

 signals:
  void buttonClicked(app::ButtonRef button);
  void selectedButtonChanged(app::ButtonRef button);
  void categoryCollapsed(int category);
  void categoryExpanded(int category);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Relayout();
  void FitButtonFont();
  QPoint ContentPoint(QPoint viewportPoint) const;
  void PaintCaption(QPainter& painter, int category, QRect rect);
  void PaintButton(QPainter& painter, const LayoutItem& item, QRect rect);
  void PaintFocus(QPainter& painter, QRect rect);
  [[nodiscard]] QFont CaptionFont() const;
  void ClickButton(ButtonRef button);
  // Cursor moves: a button is clicked when the list selects on navigation.
  void MoveTo(ButtonRef item);
  [[nodiscard]] bool IsStop(const LayoutItem& item) const;
  [[nodiscard]] ButtonRef StopFrom(int itemIndex, int step) const;
  [[nodiscard]] ButtonRef PageTarget(int step) const;
  [[nodiscard]] ButtonRef EdgeButton(bool last) const;
  void TypeAhead(const QString& text);
  [[nodiscard]] ButtonRef FindByPrefix(const QString& prefix, ButtonRef from, bool skipFrom) const;

  CategoryLayout layout_;
  CategoryButtonsLook look_;
  std::vector<ButtonCategory> categories_;
  ButtonRef selected_;
  ButtonRef current_;
  HitResult pressed_;
  QFont buttonFont_;
  QString search_;
  QElapsedTimer searchTimer_;
  // The focus is marked once the keyboard is in use (a key pressed here or the focus tabbed
  // in), as Windows does: a mouse user sees the list as designed.
  bool keyboardUsed_ = false;
};

}  // namespace app

Q_DECLARE_METATYPE(app::ButtonRef)

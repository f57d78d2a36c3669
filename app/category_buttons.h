// A categorised button list: a thin widget over CategoryLayout that paints the visible rows,
// scrolls when its content is taller than itself and forwards clicks.
#pragma once

#include <vector>

#include <QAbstractScrollArea>
#include <QColor>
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

struct ButtonRef {
  int category = -1;
  int button = -1;
  bool IsValid() const { return category >= 0 && button >= 0; }
  friend bool operator==(const ButtonRef&, const ButtonRef&) = default;
};

struct CategoryButtonsLook {
  QColor buttonColor;
  QColor selectedColor;
  bool gradientFill = true;
  bool usePlusMinus = true;
};

class CategoryButtons : public QAbstractScrollArea {
  Q_OBJECT

 public:
  CategoryButtons(CategoryLayoutOptions options, CategoryButtonsLook look, QWidget* parent = nullptr);

  void SetCategories(std::vector<ButtonCategory> categories);
  const std::vector<ButtonCategory>& Categories() const { return categories_; }

  bool IsCollapsed(int category) const;
  // Emits categoryCollapsed or categoryExpanded when the state changes.
  void SetCollapsed(int category, bool collapsed);

  ButtonRef SelectedButton() const { return selected_; }
  // Emits selectedButtonChanged when the selection changes; an invalid ref clears it.
  void SetSelectedButton(ButtonRef button);

  const CategoryLayout& Layout() const { return layout_; }
  // Rectangles in viewport coordinates (scrolling applied): where a click lands.
  QRect ButtonRect(ButtonRef button) const;
  QRect CaptionRect(int category) const;
  // Scrolls as little as needed to show the button.
  void EnsureVisible(ButtonRef button);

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
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Relayout();
  QPoint ContentPoint(QPoint viewportPoint) const;
  void PaintCaption(QPainter& painter, const LayoutItem& item, QRect rect);
  void PaintButton(QPainter& painter, const LayoutItem& item, QRect rect);
  void ClickButton(ButtonRef button);

  CategoryLayout layout_;
  CategoryButtonsLook look_;
  std::vector<ButtonCategory> categories_;
  ButtonRef selected_;
  HitResult pressed_;
};

}  // namespace app

Q_DECLARE_METATYPE(app::ButtonRef)

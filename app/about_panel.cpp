// The About panel's labels at their places, fonts and colours.
#include "app/about_panel.h"

#include <QMouseEvent>

#include "app/link_addresses.h"
#include "app/window_fonts.h"
#include "app/windows_color.h"

namespace app {

LinkLabel::LinkLabel(const QString& text, int tag, QWidget* parent) : QLabel(text, parent), tag_(tag) {
  setMouseTracking(true);
  if (tag_ != 0) setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved(this);
  QLabel::mouseMoveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked(this);
}

void LinkLabel::leaveEvent(QEvent* event) {
  emit mouseLeft(this);
  QLabel::leaveEvent(event);
}

void SetLabelColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

QColor LabelColor(const QLabel* label) {
  return label->palette().color(QPalette::WindowText);
}

namespace {

struct LabelPlace {
  int number;
  int tag;
  int left, top, width, height;
  const char* caption;  // UTF-8; null: the link's caption
};

constexpr LabelPlace kPlaces[] = {
    {1, 0, 137, 9, 59, 16, "Ссылки :"},
    {2, 1, 12, 35, 227, 16, nullptr},
    {3, 2, 12, 58, 269, 16, nullptr},
    {4, 3, 11, 81, 266, 16, nullptr},
    {5, 0, 5, 123, 298, 16, "Программы для работы с ЖК индикаторами"},
    {6, 4, 11, 146, 119, 16, nullptr},
    {7, 5, 11, 168, 59, 16, nullptr},
    {8, 6, 11, 190, 43, 16, nullptr},
    {9, 7, 11, 212, 50, 16, nullptr},
    {10, 8, 179, 147, 50, 16, nullptr},
    {11, 9, 178, 169, 63, 16, nullptr},
    {13, 10, 178, 190, 63, 16, nullptr},
    {14, 11, 178, 211, 68, 16, nullptr},
    {12, 0, 274, 255, 29, 16, "V2.1"},
};

}  // namespace

AboutPanel::AboutPanel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, FromWindowsColor(kInfoBk));
  setPalette(background);

  const QFont labelFont = WindowFont(13, true);
  for (const LabelPlace& place : kPlaces) {
    const QString caption = place.caption != nullptr ? QString::fromUtf8(place.caption) : LinkCaption(place.tag);
    auto* label = new LinkLabel(caption, place.tag, this);
    label->setObjectName(QStringLiteral("Label%1").arg(place.number));
    label->setFont(labelFont);
    SetLabelColor(label, FromWindowsColor(kWindowColor));
    // The labels size themselves to their captions, from their design place.
    label->move(place.left, place.top);
    label->resize(std::max(place.width, label->sizeHint().width()), place.height);
    labels_.at(place.number - 1) = label;
  }

  portAdr_ = new QLabel(kPortCaption, this);
  portAdr_->setObjectName(QStringLiteral("PortAdr"));
  portAdr_->setFont(WindowFont(11, true));
  portAdr_->setAttribute(Qt::WA_TranslucentBackground);
  SetLabelColor(portAdr_, FromWindowsColor(kDesktopBackground));
  portAdr_->setGeometry(7, 257, 141, 13);
}

}  // namespace app

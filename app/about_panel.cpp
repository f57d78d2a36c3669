// The About panel's labels at their places, fonts and colours.
#include "app/about_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/link_addresses.h"
#include "app/window_fonts.h"
#include "app/windows_color.h"

namespace app {

// Tag 0 marks a plain caption. Only tagged labels get the hand cursor and Tab focus; a QLabel
// takes no focus by default, so plain captions stay out of the tab order.
LinkLabel::LinkLabel(const QString& text, int tag, QWidget* parent) : QLabel(text, parent), tag_(tag) {
  // Mouse tracking makes mouseMoveEvent arrive with no button held, so mouseMoved reports plain
  // hovering and not just dragging.
  setMouseTracking(true);
  if (tag_ != 0) {
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab only: a mouse click opens the link and leaves no focus frame behind.
    setFocusPolicy(Qt::TabFocus);
  }
}

// Return, Enter and Space on a link go through Activate, which emits the same clicked signal as a
// mouse click, and the key is consumed. Any other key, and these keys on a plain caption, reach
// QLabel's handler.
void LinkLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (tag_ != 0) {
        Activate();
        return;
      }
      break;
    default:
      break;
  }
  QLabel::keyPressEvent(event);
}

// The dotted focus frame is drawn after QLabel's own painting, so it lies over the caption.
// Shrinking the rect by one pixel at the right and bottom keeps those frame lines inside the
// widget.
void LinkLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved(this);
  QLabel::mouseMoveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  // Only a left press arms a click; a press with any other button disarms it.
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the left press recorded by mousePressEvent and a left release inside the label,
  // so dragging off before releasing cancels it. The flag is cleared before the signal goes out.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked(this);
}

void LinkLabel::leaveEvent(QEvent* event) {
  // Emitted on every leave, link or not. Together with mouseMoved it lets the receiver follow the
  // pointer across the labels.
  emit mouseLeft(this);
  QLabel::leaveEvent(event);
}

// The colour goes into the label's palette as WindowText, the role QLabel draws its text with;
// LabelColor reads the same role back.
void SetLabelColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

QColor LabelColor(const QLabel* label) {
  return label->palette().color(QPalette::WindowText);
}

namespace {

// One design entry per label. number picks Label1..Label14, stored at index number-1 of labels_;
// tag goes to LinkLabel; the rectangle is the design place in panel pixels.
struct LabelPlace {
  int number;
  int tag;
  int left, top, width, height;
  const char* caption;  // UTF-8; null: the link's caption
  int limit;            // where the label must end: the next column or the panel's edge
};

constexpr int kPanelEdge = 307;   // 3 pixels in from the right of the 310-pixel panel
constexpr int kSecondColumn = 176;  // 2 pixels short of the right column of program links

// Numbers run 1..14 with 12 listed last. Lookups go by number, not by position. Labels 6 to 9 sit
// in the left column and must end at kSecondColumn; the others may run to kPanelEdge. Entries with
// tag 0 carry their own caption.
constexpr LabelPlace kPlaces[] = {
    {1, 0, 137, 9, 59, 16, "Ссылки :", kPanelEdge},
    {2, 1, 12, 35, 227, 16, nullptr, kPanelEdge},
    {3, 2, 12, 58, 269, 16, nullptr, kPanelEdge},
    {4, 3, 11, 81, 266, 16, nullptr, kPanelEdge},
    {5, 0, 5, 123, 298, 16, "Программы для работы с ЖК индикаторами", kPanelEdge},
    {6, 4, 11, 146, 119, 16, nullptr, kSecondColumn},
    {7, 5, 11, 168, 59, 16, nullptr, kSecondColumn},
    {8, 6, 11, 190, 43, 16, nullptr, kSecondColumn},
    {9, 7, 11, 212, 50, 16, nullptr, kSecondColumn},
    {10, 8, 179, 147, 50, 16, nullptr, kPanelEdge},
    {11, 9, 178, 169, 63, 16, nullptr, kPanelEdge},
    {13, 10, 178, 190, 63, 16, nullptr, kPanelEdge},
    {14, 11, 178, 211, 68, 16, nullptr, kPanelEdge},
    {12, 0, 274, 255, 29, 16, "V2.1", kPanelEdge},
};

}  // namespace

AboutPanel::AboutPanel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  // autoFillBackground is needed for the Window colour set just below to be painted behind the
  // labels.
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, FromWindowsColor(kInfoBk));
  setPalette(background);

  for (const LabelPlace& place : kPlaces) {
    // A null caption means the link's caption, looked up by tag through LinkCaption.
    const QString caption = place.caption != nullptr ? QString::fromUtf8(place.caption) : LinkCaption(place.tag);
    auto* label = new LinkLabel(caption, place.tag, this);
    label->setObjectName(QStringLiteral("Label%1").arg(place.number));
    SetLabelColor(label, FromWindowsColor(kWindowColor));
    // std::array::at throws std::out_of_range for a number outside 1..14, so every number in
    // kPlaces must lie in that range.
    labels_.at(place.number - 1) = label;
  }

  portAdr_ = new FittingLabel(kPortCaption, this);
  portAdr_->setObjectName(QStringLiteral("PortAdr"));
  // The port caption has no background of its own, so the panel colour shows around its text.
  portAdr_->setAttribute(Qt::WA_TranslucentBackground);
  SetLabelColor(portAdr_, FromWindowsColor(kDesktopBackground));
  portAdr_->setGeometry(7, 257, 141, 13);

  // Fonts come last because SetFonts finds every label by number, and each one must exist by then.
  SetFonts(WindowFont(13, true), WindowFont(11, true));
}

void AboutPanel::SetFonts(const QFont& labelFont, const QFont& portFont) {
  for (const LabelPlace& place : kPlaces) {
    LinkLabel* label = Label(place.number);
    // A wider font than the designed one gets smaller until the caption fits its place.
    label->setFont(FitFont(labelFont, {label->text()}, place.limit - place.left));
    // The labels size themselves to their captions, from their design place.
    label->move(place.left, place.top);
    // The width never drops below the design width, so a short caption keeps its designed click
    // area; a longer one grows to its fitted text.
    label->resize(std::max(place.width, label->sizeHint().width()), place.height);
  }
  portAdr_->setFont(portFont);
}

// A number missing from kPlaces falls back to the panel edge.
int AboutPanel::LabelLimit(int number) {
  for (const LabelPlace& place : kPlaces) {
    if (place.number == number) return place.limit;
  }
  return kPanelEdge;
}

// The font is fitted at paint time to the contents width, so the widget keeps its fixed geometry
// and only the drawn text shrinks.
QFont FittingLabel::FittedFont() const {
  return FitFont(font(), {text()}, contentsRect().width());
}

void FittingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(FittedFont());
  painter.setPen(palette().color(QPalette::WindowText));
  // The label paints the text itself instead of calling QLabel, using its alignment and WindowText
  // colour. The fitted font is used without changing the widget's own font.
  painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
}

}  // namespace app

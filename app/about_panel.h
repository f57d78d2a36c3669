// The About panel: version, the port address and eleven link labels over the module picture.
#pragma once

#include <array>

#include <QFrame>
#include <QLabel>

namespace app {

// A label that reports clicks and the mouse moving over or leaving it; the window decides what
// they do. Tag 0 marks a label that is no link. Links take the focus, show it with a dotted
// frame and open with Enter or Space.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  LinkLabel(const QString& text, int tag, QWidget* parent);
  int Tag() const { return tag_; }
  // What a click does: the keyboard and screen readers press links this way.
  void Activate() { emit clicked(this); }

 signals:
  void clicked(app::LinkLabel* sender);
  void mouseMoved(app::LinkLabel* sender);
  void mouseLeft(app::LinkLabel* sender);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int tag_;
  bool pressed_ = false;
};

// A label of fixed size whose font gets smaller when its caption would not fit.
class FittingLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The font the caption is drawn in.
  [[nodiscard]] QFont FittedFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class AboutPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kLabelCount = 14;
  inline static const QString kPortCaption = QString::fromUtf8("Адрес LPT порта : ");

  explicit AboutPanel(QWidget* parent = nullptr);

  // Label1 .. Label14 by number.
  LinkLabel* Label(int number) const { return labels_.at(number - 1); }
  FittingLabel* PortAdr() const { return portAdr_; }
  // Sets the labels' fonts; a caption too wide for its place gets a smaller size of the font.
  void SetFonts(const QFont& labelFont, const QFont& portFont);
  // The panel x where label number must end (the next column or the panel's edge).
  [[nodiscard]] static int LabelLimit(int number);

 private:
  std::array<LinkLabel*, kLabelCount> labels_{};
  FittingLabel* portAdr_ = nullptr;
};

// Sets the font colour of a label.
void SetLabelColor(QLabel* label, const QColor& color);
[[nodiscard]] QColor LabelColor(const QLabel* label);

}  // namespace app

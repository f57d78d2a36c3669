// The About panel: version, the port address and eleven link labels over the module picture.
#pragma once

#include <array>

#include <QFrame>
#include <QLabel>

namespace app {

// A label that reports clicks and the mouse moving over or leaving it; the window decides what
// they do. Tag 0 marks a label that is no link.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  LinkLabel(const QString& text, int tag, QWidget* parent);
  int Tag() const { return tag_; }

 signals:
  void clicked(app::LinkLabel* sender);
  void mouseMoved(app::LinkLabel* sender);
  void mouseLeft(app::LinkLabel* sender);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int tag_;
  bool pressed_ = false;
};

class AboutPanel : public QFrame {
 public:
  static constexpr int kLabelCount = 14;
  inline static const QString kPortCaption = QString::fromUtf8("Адрес LPT порта : ");

  explicit AboutPanel(QWidget* parent = nullptr);

  // Label1 .. Label14 by number.
  LinkLabel* Label(int number) const { return labels_.at(number - 1); }
  QLabel* PortAdr() const { return portAdr_; }

 private:
  std::array<LinkLabel*, kLabelCount> labels_{};
  QLabel* portAdr_ = nullptr;
};

// Sets the font colour of a label.
void SetLabelColor(QLabel* label, const QColor& color);
[[nodiscard]] QColor LabelColor(const QLabel* label);

}  // namespace app

// The module picture: an image stretched over the whole control.
#pragma once

#include <QImage>
#include <QWidget>

namespace app {

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr) : QWidget(parent) {}

  // A null image shows nothing (the window's colour).
  void SetPicture(QImage picture);
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace app

// The window "Виртуальный индикатор": the glass the model shows, drawn as dots, with the size and
// character ROM to draw it with, a slider over the script's lines and the timing warnings. It
// paints and forwards input; VirtualDisplaySession holds the state.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "app/virtual_display_session.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QSlider;
class QTimer;

namespace app {

// The glass picture scaled to the control by whole factors where it fits, so dots stay square.
class GlassView : public QWidget {
 public:
  explicit GlassView(QWidget* parent = nullptr);
  void SetPicture(QImage picture);
  [[nodiscard]] const QImage& Picture() const { return picture_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

class VirtualDisplayWindow : public QWidget {
  Q_OBJECT

 public:
  inline static const QString kCaption = QString::fromUtf8("Виртуальный индикатор");
  inline static const QString kPortNotUsed = QString::fromUtf8(
      "Порт LPT не использовался: скрипт сыгран только на виртуальном индикаторе.");

  // A top-level window of its own, owned by `owner` (the main window).
  VirtualDisplayWindow(VirtualDisplaySession& session, QWidget* owner);

  // Shows the session anew, after a run or a change of module.
  void Refresh();
  // Shows the window beside `main` (right of it where the screen has room, else left), without
  // taking the focus from it; a window already shown stays where the user put it.
  void ShowBeside(const QWidget& main);
  [[nodiscard]] const VirtualDisplaySession& Session() const { return session_; }

  // Controls, for the tests.
  QLabel* Notice = nullptr;
  GlassView* Glass = nullptr;
  QComboBox* SizeBox = nullptr;
  QComboBox* RomBox = nullptr;
  QSlider* LineSlider = nullptr;
  QLabel* LineText = nullptr;
  QListWidget* WarningList = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void ShowLine();
  void DrawGlass();
  void MoveToLine(int line);
  void SizeEntered(const QString& text);
  void RomChosen(int index);
  void WarningActivated(QListWidgetItem* item);
  void BlinkTick();

  VirtualDisplaySession& session_;
  display::DisplayFrame frame_;
  QTimer* blinkTimer_ = nullptr;
  bool blinkPhaseOn_ = true;
};

}  // namespace app

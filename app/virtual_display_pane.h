// The pane "Виртуальный индикатор" at the main window's right: the glass the model shows, drawn as
// dots in the module's colours, the size, ROM and colour to draw it with, a slider over the
// script's lines, the whole script beside the warnings, and editing and replaying of a script.
// It paints and forwards input; VirtualDisplaySession holds the state.
#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QString>
#include <QWidget>

#include "app/virtual_display_session.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;

namespace app {

class FaultView;
class ScriptView;

// The glass drawn at the largest whole-pixel dot pitch the control allows, in device pixels.
class GlassView : public QWidget {
 public:
  explicit GlassView(QWidget* parent = nullptr);
  void SetFrame(const display::DisplayFrame& frame, const display::CharRom& rom, const display::GlassColors& colors,
                bool blinkPhaseOn);
  [[nodiscard]] const QImage& Picture() const { return picture_; }
  // The dot pitch the picture is drawn at, in device pixels.
  [[nodiscard]] int Pitch() const { return pitch_; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();

  display::DisplayFrame frame_;
  const display::CharRom* rom_ = nullptr;
  display::GlassColors colors_;
  bool blinkPhaseOn_ = true;
  QImage picture_;
  int pitch_ = 0;
};

class VirtualDisplayPane : public QWidget {
  Q_OBJECT

 public:
  inline static const QString kCaption = QString::fromUtf8("Виртуальный индикатор");
  inline static const QString kPortNotUsed = QString::fromUtf8(
      "Порт LPT не использовался: скрипт сыгран только на виртуальном индикаторе.");
  // Narrower than this the pane's controls no longer fit; a screen with less room beside the
  // main window gets the pane at this width (the window then moves left).
  static constexpr int kMinimumWidth = 270;
  inline static const QString kFaultsTitle = QString::fromUtf8("Неисправности");

  VirtualDisplayPane(VirtualDisplaySession& session, QWidget* parent);

  // Another module was clicked: its name (UTF-8) in the caption, its glass empty.
  void ShowModule(const QString& module);
  // The session's last run, of the script called `script` ("Data.ini"), with its text.
  void ShowRun(const QString& script);
  // Shows the session anew, after a run or a change of size.
  void Refresh();
  // A view beside the script's, as a tab of its own.
  void AddView(QWidget* view, const QString& title);
  void AddFaultsView(QWidget* view) { AddView(view, kFaultsTitle); }

  // Plays the script view's text into the virtual display alone.
  void PlayEdited();
  // Reads a script file and plays it into the virtual display alone; false (and says why in the
  // notice) when it cannot be read.
  bool OpenScript(const QString& path);
  // Writes the script view's text (Windows-1251, CR LF); false (and says why in the notice) when
  // it could not be written or holds a character the code page lacks.
  bool SaveScript(const QString& path);

  // The width the pane asks for, for the session's glass, within `room`.
  [[nodiscard]] int PreferredWidth(int room) const;
  [[nodiscard]] const VirtualDisplaySession& Session() const { return session_; }

  // Controls, for the tests.
  QLabel* Caption = nullptr;
  QToolButton* CloseButton = nullptr;
  QLabel* Notice = nullptr;
  GlassView* Glass = nullptr;
  QComboBox* SizeBox = nullptr;
  QComboBox* RomBox = nullptr;
  QComboBox* ColourBox = nullptr;
  QSlider* LineSlider = nullptr;
  QLabel* LineLabel = nullptr;
  QTabWidget* Views = nullptr;
  ScriptView* Script = nullptr;
  QListWidget* WarningList = nullptr;
  QPushButton* EditButton = nullptr;
  QPushButton* PlayButton = nullptr;
  QPushButton* OpenButton = nullptr;
  QPushButton* SaveButton = nullptr;
  FaultView* Faults = nullptr;

 signals:
  void closeRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void UpdateCaption();
  // The script view shows the session's last script.
  void ShowScriptText();
  void ShowLine();
  void DrawGlass();
  void MoveToLine(int line);
  void SizeEntered(const QString& text);
  void RomChosen(int index);
  void ColourChosen(int index);
  void WarningChosen(QListWidgetItem* item);
  void BlinkTick();
  // The fault view follows the glass: the last run's script at the size, ROM and colours shown.
  void UpdateFaults();
  void AskOpen();
  void AskSave();
  // The script view's text as script bytes; none, and the notice says which character the code
  // page lacks and then `refusal`, when one has no byte.
  std::optional<std::vector<uint8_t>> EditedScript(const QString& refusal);

  VirtualDisplaySession& session_;
  QString module_;
  QString script_;
  bool edited_ = false;
  display::DisplayFrame frame_;
  QTimer* blinkTimer_ = nullptr;
  bool blinkPhaseOn_ = true;
  // What the fault view was last given, so that an unchanged glass starts no work.
  struct FaultRequest {
    std::vector<uint8_t> script;
    display::Geometry geometry;
    display::RomId rom = display::RomId::kA00;
    const display::GlassColourChoice* colour = nullptr;
    display::Wiring wiring;
    friend bool operator==(const FaultRequest&, const FaultRequest&) = default;
  };
  std::optional<FaultRequest> faultRequest_;  // none: the view is empty
};

}  // namespace app

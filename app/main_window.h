// The main window: module list, module picture, action buttons and the About panel, wired to the
// module library and the port. It shows errors; it decides nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QLabel>
#include <QWidget>

#include "app/anchor_layout.h"
#include "app/category_buttons.h"
#include "archive/archive_reader.h"
#include "lcdtest/port_io.h"
#include "lcdtest/port_platform.h"
#include "lcdtest/port_session.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/system_port.h"
#include "library/module_library.h"

namespace app {

class AboutPanel;
class LinkLabel;
class MessagePresenter;
class PictureBox;
class UrlOpener;
class VirtualDisplaySession;
class VirtualDisplayPane;

// What the window reaches outside itself. Null members take the real ones: the Linux port
// platform, the system's port, message boxes and the desktop's browser.
struct WindowServices {
  // Where the real port is looked for and how it is reached (--port sets its device); the
  // platform and the port opener below default to what these options describe.
  lcdtest::SystemPortOptions portOptions;
  lcdtest::PortPlatform* platform = nullptr;
  // Opens the port at the base address found at start-up; not called when none is found.
  std::function<std::unique_ptr<lcdtest::PortIo>(int32_t base)> openPort;
  MessagePresenter* presenter = nullptr;
  UrlOpener* opener = nullptr;
};

enum ActionButton : int { kSwitchOnButton = 0, kClearButton = 1, kAboutButton = 2 };

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kClientSize{521, 334};
  // The frame is the window manager's on Linux: the smallest client area is the designed one.
  static constexpr QSize kMinimumClientSize{521, 334};
  inline static const QString kCaption = QString::fromUtf8("Программа для тестирования ЖК индикаторов");

  // Runs the start-up sequence; its messages are shown before the window is.
  explicit TForm1(WindowServices services = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, by their layout names.
  CategoryButtons* CategoryButtons1 = nullptr;
  CategoryButtons* CategoryButtons2 = nullptr;
  PictureBox* Image1 = nullptr;
  AboutPanel* About = nullptr;
  QLabel* PortAdr = nullptr;
  archive::ArchiveReader Archiver{"Archiver"};

  // Handlers, bound to their controls' events; public so tests can call them as the events would.
  void FormCreate();
  void CategoryButtons1ButtonClicked(ButtonRef button);
  void CategoryButtons2ButtonClicked(ButtonRef button);
  void CategoryButtons2CategoryCollapase(int category);
  void Label2Click(LinkLabel* sender);
  void Label2MouseMove(LinkLabel* sender);
  void Label2MouseLeave(LinkLabel* sender);

  const library::ModuleLibrary& Library() const { return library_; }
  const library::ModuleCatalogue& Catalogue() const { return catalogue_; }
  const lcdtest::PortWriter& Port() const { return session_->Writer(); }
  const AnchorLayout& Anchors() const { return anchors_; }
  // The virtual display pane; null until a script button first played a script.
  VirtualDisplayPane* VirtualDisplay() const { return virtualPane_; }
  // The part of the window that holds the controls above: the whole window, or left of the pane.
  [[nodiscard]] QRect ControlArea() const;
  // Closes the pane; the window gives back its width.
  void CloseVirtualDisplay();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void AboutAction();
  void ShowPicture(const std::vector<uint8_t>& bytes);
  // Plays a script of the current module to the port (when it answered the probe) and into the
  // virtual display, which then shows it.
  void PlayScript(const std::vector<uint8_t>& script, const QString& scriptName);
  // Opens the pane at the window's right edge, the window growing by its width (kept on the screen).
  void OpenVirtualDisplay();
  void LayOut();
  // Runs a handler's body; an error ends it and is shown in the error box.
  void Guarded(const std::function<void()>& body);
  void ShowError(const std::exception& error);
  bool AskPassword(const std::string& storedName, std::string& password);

  WindowServices services_;
  std::unique_ptr<lcdtest::PortPlatform> ownPlatform_;
  std::unique_ptr<MessagePresenter> ownPresenter_;
  std::unique_ptr<UrlOpener> ownOpener_;
  std::unique_ptr<lcdtest::PortSession> session_;
  std::unique_ptr<VirtualDisplaySession> virtualSession_;
  VirtualDisplayPane* virtualPane_ = nullptr;
  // The controls' width while the pane is open.
  int controlWidth_ = 0;
  library::ModuleLibrary library_{Archiver};
  library::ModuleCatalogue catalogue_;
  AnchorLayout anchors_{kClientSize};
};

// Widget categories for a catalogue: captions turned from Windows-1251 into Unicode.
[[nodiscard]] std::vector<ButtonCategory> ToButtonCategories(const library::ModuleCatalogue& catalogue);

// The application's title, the caption of every message box.
[[nodiscard]] QString ApplicationTitleText();

}  // namespace app

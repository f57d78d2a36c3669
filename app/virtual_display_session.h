// What the virtual display window shows, without the window: the model of the current module's
// glass, the runs played into it, the step-through position, the line texts and the warnings.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/char_rom.h"
#include "display/glass_colours.h"
#include "display/display_frame.h"
#include "display/geometry.h"
#include "display/virtual_display.h"
#include "lcdtest/port_io.h"

namespace app {

class VirtualDisplaySession {
 public:
  // The data register the scripts address (control is base + 2). Without a port the scripts are
  // played at the usual 378h.
  static constexpr uint16_t kDefaultBase = 0x378;
  explicit VirtualDisplaySession(uint16_t base = kDefaultBase);
  ~VirtualDisplaySession();

  [[nodiscard]] uint16_t Base() const { return base_; }

  // The glass of a module (its name as the catalogue holds it, Windows-1251): another module
  // than the current one gets a controller fresh from power-on at the size its name gives.
  void SelectModule(std::string_view moduleName);

  [[nodiscard]] display::Geometry Geometry() const { return geometry_; }
  // Another size for the same glass: the module's runs are played again into a model of it, so
  // the glass shows what a module of that size would after the same scripts.
  void SetGeometry(display::Geometry geometry);

  // The glass's colours: the ones the module's name speaks of, until the user picks others.
  [[nodiscard]] const display::GlassColourChoice& Colour() const { return *colour_; }
  void SetColour(const display::GlassColourChoice& colour) { colour_ = &colour; }

  [[nodiscard]] display::RomId Rom() const { return rom_; }
  void SetRom(display::RomId rom) { rom_ = rom; }
  [[nodiscard]] const display::CharRom& CharacterRom() const { return display::CharRom::Get(rom_); }

  // One script run: BeginRun, the script played into Input() (alone, or beside the real port
  // through a mirror), then EndRun, or EndRunWithError when the script stopped at an error.
  void BeginRun(std::span<const uint8_t> script, bool portUsed);
  [[nodiscard]] lcdtest::PortIo& Input();
  void EndRun();
  // The run ended where the error was raised: the glass steps no further than the line before.
  void EndRunWithError(std::string messageCp1251);
  // A whole run into the model alone (a script being edited, a file opened): never to the port.
  // False when the script stopped at an error.
  bool PlayAlone(std::span<const uint8_t> script);

  [[nodiscard]] bool HasRun() const { return !runs_.empty(); }
  // The last run's script; empty before the first.
  [[nodiscard]] std::span<const uint8_t> LastScript() const;
  // How the model's controller hangs on the port's pins.
  [[nodiscard]] const display::Wiring& Wiring() const { return wiring_; }
  // Whether the last run went to the parallel port too.
  [[nodiscard]] bool PortUsed() const { return portUsed_; }

  // Step-through over the last run: line 0 is the glass as the run found it, line N the glass
  // after script line N. A run ends with the position at its last line, one that stopped at an
  // error at the line before the error's.
  [[nodiscard]] int LineCount() const;
  // Every line of the last run's script, played or not.
  [[nodiscard]] int ScriptLineCount() const { return static_cast<int>(lines_.size()); }
  // The last run's script error: its line (0 in the header, before any command ran), -1 for none.
  [[nodiscard]] int ErrorLine() const { return errorLine_; }
  [[nodiscard]] const std::string& ErrorText() const { return errorText_; }
  [[nodiscard]] int CurrentLine() const { return currentLine_; }
  // Clamped to 0..LineCount(); true when the position changed.
  bool SetCurrentLine(int line);
  // A line of the last run's script (Windows-1251, as it stands in the script); empty outside it.
  [[nodiscard]] std::string LineText(int line) const;

  // Timing and bus warnings of the last run, in order.
  [[nodiscard]] const std::vector<display::Warning>& Warnings() const;
  // The glass at the current position.
  [[nodiscard]] display::DisplayFrame ShownFrame() const;

 private:
  class Feed;
  struct Run {
    std::vector<uint8_t> script;
    bool reachedModel = false;  // a run refused before its first access is not played again
  };

  void NewModel();
  void Replay();
  void TrimRuns();

  uint16_t base_;
  std::string moduleName_;
  display::Geometry geometry_;
  display::RomId rom_ = display::RomId::kA00;
  display::Wiring wiring_ = display::DefaultWiring();
  std::unique_ptr<display::VirtualDisplay> model_;
  std::unique_ptr<Feed> feed_;
  std::vector<Run> runs_;
  std::vector<std::string_view> lines_;  // of the last run's script
  bool hasModule_ = false;
  bool portUsed_ = false;
  int currentLine_ = 0;
  int errorLine_ = -1;
  std::string errorText_;
  const display::GlassColourChoice* colour_ = &display::GlassColourChoices().front();
};

// A run's warnings with repeats of one finding on one line shown once, counted.
struct WarningGroup {
  display::Warning warning;  // the first of them
  int count = 1;
};
[[nodiscard]] std::vector<WarningGroup> GroupWarnings(const std::vector<display::Warning>& warnings);

// What the glass shows, for a screen reader (UTF-8): one line per display row, then where the
// cursor stands; a glass that is off says so.
[[nodiscard]] std::string GlassText(const display::DisplayFrame& frame, const display::CharRom& rom);

}  // namespace app

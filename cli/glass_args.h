// What show and diagnose share: the options that say which script plays into which module, and
// the glass framed as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "display/char_rom.h"
#include "display/display_frame.h"
#include "display/geometry.h"
#include "display/lpt_wiring.h"

namespace cli {

struct GlassArgs {
  std::optional<std::string> file;
  std::optional<std::string> module;
  bool clear = false;
  std::optional<display::Geometry> size;
  display::RomId rom = display::RomId::kA00;
  display::Wiring wiring = display::DefaultWiring();
};

// Prints "lcdtool: MESSAGE" and the usage on standard error; returns 2.
int UsageError(const std::string& message, const char* usage);

// Takes args[i] when it is --module, --clear, --size, --rom, --wiring or the FILE operand,
// advancing i past a value. Returns nothing when taken, 2 after a usage error, and -1 when
// args[i] is none of these (the caller's own option, or an unknown one).
[[nodiscard]] std::optional<int> TakeGlassArg(const Args& args, size_t& i, GlassArgs& out, const char* usage);
// After the last argument: exactly one of FILE and --module, --clear only with --module.
[[nodiscard]] std::optional<int> CheckGlassArgs(const GlassArgs& args, const char* usage);

// The size from --size, else from the module's name, else 16x2.
[[nodiscard]] display::Geometry GlassGeometry(const GlassArgs& args);

struct ScriptRun {
  std::vector<uint8_t> script;
  std::string name;  // named only when two scripts run, so a line number says which
};
// The script file, or the module's Data.ini (and Cls.ini after it with --clear).
[[nodiscard]] std::vector<ScriptRun> LoadScripts(const GlassArgs& args);

// One row of the glass as text (UTF-8): characters through the ROM, a user-defined one as a medium
// shade, a code the ROM names no character for as a light shade, blanks while the row's display is
// off; a full block in each cell whose entry in `boxes` (row-major, empty: none) is not 0.
[[nodiscard]] std::string RowText(const display::DisplayFrame& frame, const display::CharRom& rom, int row,
                                  const std::vector<uint8_t>& boxes = {});

// The glass as lines of box-drawing characters around exactly COLS characters per row (RowText).
[[nodiscard]] std::string FrameText(const display::DisplayFrame& frame, const display::CharRom& rom,
                                    const std::vector<uint8_t>& boxes = {});

}  // namespace cli

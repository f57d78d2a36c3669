// lcdtool show: plays a script into the virtual display and prints the glass as text (and,
// on request, as a PNG picture).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "archive/codepage.h"
#include "cli/commands.h"
#include "cli/glass_png.h"
#include "cli/terminal.h"
#include "display/char_rom.h"
#include "display/geometry.h"
#include "display/glass_image.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/script_player.h"

namespace cli {
namespace {

constexpr const char* kShowUsage =
    "usage: lcdtool show [OPTIONS] FILE|-\n"
    "       lcdtool show [OPTIONS] --module CATEGORY\\MODULE [--clear]\n"
    "\n"
    "Plays a test script into a virtual HD44780 display wired to a virtual parallel port and\n"
    "prints what the glass shows, framed by box-drawing characters, one line per display row.\n"
    "Characters are shown through the character ROM; a user-defined (CGRAM) character prints\n"
    "as '\xE2\x96\x92', a code the ROM table has no character for as '\xE2\x96\x91', a display that\n"
    "is off as blanks. Timing and bus problems are reported on standard error as\n"
    "'lcdtool: line N: MESSAGE' ('lcdtool: Cls.ini: line N: MESSAGE' with --clear).\n"
    "\n"
    "  --size COLSxROWS  visible size (default: from the module's name, else 16x2)\n"
    "  --rom A00|A02|RU  character ROM: A00 Japanese (default; ASCII text reads the same in\n"
    "                    all three), A02 European, RU Cyrillic\n"
    "  --wiring W        control lines, e.g. E=C0,RW=C1,RS=C2 (the default) plus E2=C3 for a\n"
    "                    second controller\n"
    "  --bus-ns N        time of one port access in nanoseconds (default 1000)\n"
    "  --png FILE        also write a picture of the glass (yellow-green module) as PNG\n"
    "  --strict          also check against the slowest oscillator the data sheet allows, and\n"
    "                    exit with 3 when there was any warning\n"
    "  --module CAT\\MOD  take the module's Data.ini from ./data.zip\n"
    "  --clear           with --module: the module's Cls.ini, the script of the window's clear\n"
    "                    button; the virtual display starts blank, so it is played after\n"
    "                    Data.ini on the same glass, as pressing both buttons does\n"
    "  FILE              the script file, '-' for standard input\n"
    "\n"
    "Exit status: 0 done, 1 a script or file error, 2 a usage error, 3 warnings with --strict.\n";

struct ShowArgs {
  std::optional<std::string> file;
  std::optional<std::string> module;
  bool clear = false;
  bool strict = false;
  std::optional<display::Geometry> size;
  display::RomId rom = display::RomId::kA00;
  display::Wiring wiring = display::DefaultWiring();
  int64_t busNs = 1000;
  std::optional<std::string> png;
};

int UsageError(const std::string& message) { return cli::UsageError("show", message); }

// Why a --size is refused: a size past the limits names them, anything else is no size at all.
std::string SizeError(const std::string& text) {
  const size_t digits = text.find_first_not_of("0123456789");
  const size_t last = text.find_last_not_of("0123456789");
  const std::string sign = digits == std::string::npos ? "" : text.substr(digits, last - digits + 1);
  const bool shaped = digits > 0 && last + 1 < text.size() &&
                      (sign == "x" || sign == "X" || sign == "\u0445" || sign == "\u0425" || sign == "\u00D7");
  if (!shaped) return "'" + text + "' is not a display size (COLSxROWS, e.g. 16x2)";
  // The limits are the model's: asked of the parser rather than repeated here.
  int columns = 0, rows = 0, cells = 0;
  for (int c = 1; c <= 999; ++c) {
    for (int r = 1; r <= 99; ++r) {
      if (!display::ParseGeometry(std::to_string(c) + "x" + std::to_string(r))) continue;
      columns = std::max(columns, c);
      rows = std::max(rows, r);
      cells = std::max(cells, c * r);
    }
  }
  return "'" + text + "' is no size a display can have: 1 to " + std::to_string(columns) + " columns, 1 to " +
         std::to_string(rows) + " rows, at most " + std::to_string(cells) + " characters in all";
}

std::optional<int64_t> ParseBusNs(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int64_t value = std::stoll(text);
  if (value < 1) return std::nullopt;
  return value;
}

std::optional<int> ParseShowArgs(const Args& args, ShowArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      std::fputs(kShowUsage, stdout);
      return 0;
    } else if (arg == "--clear") {
      out.clear = true;
    } else if (arg == "--strict") {
      out.strict = true;
    } else if (arg == "--module") {
      if (!hasValue) return UsageError("--module needs CATEGORY\\MODULE");
      out.module = args[++i];
    } else if (arg == "--size") {
      if (!hasValue) return UsageError("--size needs COLSxROWS");
      out.size = display::ParseGeometry(args[++i]);
      if (!out.size) return UsageError(SizeError(args[i]));
    } else if (arg == "--rom") {
      if (!hasValue) return UsageError("--rom needs A00, A02 or RU");
      const std::optional<display::RomId> rom = display::ParseRomId(args[++i]);
      if (!rom) return UsageError("'" + args[i] + "' is not a character ROM (A00, A02 or RU)");
      out.rom = *rom;
    } else if (arg == "--wiring") {
      if (!hasValue) return UsageError("--wiring needs a wiring such as E=C0,RW=C1,RS=C2");
      std::string error;
      const std::optional<display::Wiring> wiring = display::ParseWiring(args[++i], error);
      if (!wiring) return UsageError(error);
      out.wiring = *wiring;
    } else if (arg == "--bus-ns") {
      if (!hasValue) return UsageError("--bus-ns needs a time in nanoseconds");
      const std::optional<int64_t> ns = ParseBusNs(args[++i]);
      if (!ns) return UsageError("'" + args[i] + "' is not a bus time (1 to 999999999 nanoseconds)");
      out.busNs = *ns;
    } else if (arg == "--png") {
      if (!hasValue) return UsageError("--png needs a file name");
      out.png = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else if (out.file) {
      return UsageError("only one script can be given");
    } else {
      out.file = arg;
    }
  }
  if (out.file.has_value() == out.module.has_value()) return UsageError("give either FILE or --module");
  if (out.clear && !out.module) return UsageError("--clear goes with --module");
  return std::nullopt;
}

// The module part of "CATEGORY\MODULE" (or "CATEGORY/MODULE"), for the size in its name.
std::string ModuleName(std::string path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

constexpr char32_t kCgramCell = U'\u2592';    // a medium shade: a user-defined character
constexpr char32_t kUnknownCell = U'\u2591';  // a light shade: the ROM table names no character

// The glass as lines of box-drawing characters around exactly COLS characters per row.
std::string FrameText(const display::DisplayFrame& frame, const display::CharRom& rom) {
  std::string text;
  std::string rule;
  for (int c = 0; c < frame.columns; ++c) rule += "\u2500";
  text += "\u250C" + rule + "\u2510\n";
  for (int row = 0; row < frame.rows; ++row) {
    text += "\u2502";
    for (int column = 0; column < frame.columns; ++column) {
      char32_t shown = U' ';
      if (frame.displayOn) {
        const uint8_t code = frame.Code(row, column);
        shown = code < 0x10 ? kCgramCell : rom.ToUnicode(code).value_or(kUnknownCell);
      }
      archive::AppendUtf8(shown, text);
    }
    text += "\u2502\n";
  }
  text += "\u2514" + rule + "\u2518\n";
  return text;
}

// Prints the run's warnings; returns how many were printed.
size_t PrintWarnings(const display::VirtualDisplay& glass, bool strict, const std::string& scriptName) {
  std::fflush(stdout);
  size_t printed = 0;
  for (const display::Warning& warning : glass.Warnings()) {
    if (warning.strictOnly && !strict) continue;
    std::cerr << "lcdtool: ";
    if (!scriptName.empty()) std::cerr << scriptName << ": ";
    if (warning.line > 0) std::cerr << "line " << warning.line << ": ";
    std::cerr << warning.message << '\n';
    ++printed;
  }
  return printed;
}

}  // namespace

int RunShow(const Args& args) {
  ShowArgs options;
  if (const std::optional<int> status = ParseShowArgs(args, options)) return *status;

  display::ModelOptions model;
  model.geometry = options.size ? *options.size
                   : options.module ? display::GeometryFromName(ModuleName(*options.module))
                                    : display::Geometry{};
  model.wiring = options.wiring;
  model.busTimeNs = options.busNs;
  display::VirtualDisplay glass(model);
  lcdtest::PortWriter writer(glass);
  writer.BaseAddress = model.base;
  const display::CharRom& rom = display::CharRom::Get(options.rom);

  struct Run {
    std::vector<uint8_t> script;
    std::string name;  // named only when two scripts run, so a line number says which
  };
  std::vector<Run> runs;
  if (options.module) {
    runs.push_back({LoadModuleScript(*options.module, false), options.clear ? "Data.ini" : ""});
    if (options.clear) runs.push_back({LoadModuleScript(*options.module, true), "Cls.ini"});
  } else {
    runs.push_back({ReadScriptFile(*options.file), ""});
  }

  size_t warnings = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) glass.BeginRun();
    try {
      lcdtest::PlayTestScript(runs[i].script, writer);
    } catch (...) {
      // What the glass showed when the script stopped, its warnings, then the error itself.
      WriteOut(FrameText(glass.Frame(), rom));
      PrintWarnings(glass, options.strict, runs[i].name);
      throw;
    }
    warnings += PrintWarnings(glass, options.strict, runs[i].name);
  }

  const display::DisplayFrame frame = glass.Frame();
  WriteOut(FrameText(frame, rom));
  if (options.png) {
    // A still picture shows the character under a blinking cursor, not the block.
    WriteGlassPng(display::RenderGlass(frame, rom, display::YellowGreenColors(), false), *options.png);
  }
  return options.strict && warnings > 0 ? 3 : 0;
}

}  // namespace cli

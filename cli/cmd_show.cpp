// lcdtool show: plays a script into the virtual display and prints the glass as text (and,
// on request, as a PNG picture).
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "archive/codepage.h"
#include "cli/commands.h"
#include "cli/glass_args.h"
#include "cli/glass_png.h"
#include "cli/terminal.h"
#include "cli/warning_text.h"
#include "display/char_rom.h"
#include "display/geometry.h"
#include "display/glass_colours.h"
#include "display/glass_image.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/script_player.h"

namespace cli {
namespace {

// Printed to standard output by --help. It is also passed to every usage error, which takes the
// command's name from the word after "usage: lcdtool ", so the text must keep starting "usage:
// lcdtool show".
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
    "  --size COLSxROWS[/MAP]  visible size (default: from the module's name, else 16x2); MAP 1:\n"
    "                    one display line per row, 2: a row's halves are lines 1 and 2 (8x2\n"
    "                    inside, the usual build of 16x1, 24x1 and 40x1, where 2 is the default)\n"
    "  --rom A00|A02|RU  character ROM: A00 Japanese (default; ASCII text reads the same in\n"
    "                    all three), A02 European, RU Cyrillic\n"
    "  --wiring W        control lines, e.g. E=C0,RW=C1,RS=C2 (the default) plus E2=C3 for a\n"
    "                    second controller\n"
    "  --bus-ns N        time of one port access in nanoseconds (default 1000)\n"
    "  --png FILE        also write a picture of the glass as PNG\n"
    "  --colour C        the glass's colours in the picture: yellow-green, green, blue, black\n"
    "                    (white on black), red, amber, grey or white (default: from the\n"
    "                    module's name, else yellow-green)\n"
    "  --strict          also check against the slowest oscillator the data sheet allows, and\n"
    "                    exit with 3 when there was any warning\n"
    "  --module CAT\\MOD  take the module's Data.ini from ./data.zip\n"
    "  --clear           with --module: the module's Cls.ini, the script of the window's clear\n"
    "                    button; the virtual display starts blank, so it is played after\n"
    "                    Data.ini on the same glass, as pressing both buttons does\n"
    "  FILE              the script file, '-' for standard input\n"
    "\n"
    "Exit status: 0 done, 1 a script or file error, 2 a usage error, 3 warnings with --strict.\n";

// Options only show has, kept beside the GlassArgs it shares with diagnose. colour stays null
// unless --colour is given, so RunShow can fall back to the module's name or the first colour.
struct ShowArgs {
  GlassArgs glass;
  bool strict = false;
  // One port access takes 1000 ns unless --bus-ns says otherwise.
  int64_t busNs = 1000;
  std::optional<std::string> png;
  const display::GlassColourChoice* colour = nullptr;
};

// Accepts digits only, so signs, spaces and "0x" are refused. Nine digits at most keeps std::stoll
// from throwing or overflowing. "0" is refused by the check below, so the range is 1 to 999999999
// and "1000000000" fails on length.
std::optional<int64_t> ParseBusNs(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int64_t value = std::stoll(text);
  if (value < 1) return std::nullopt;
  return value;
}

// Returns nothing when the arguments can be used, 0 after --help, or 2 after a usage error. show's
// own options are matched first and everything else goes to TakeGlassArg. A repeated option
// overwrites the earlier one.
std::optional<int> ParseShowArgs(const Args& args, ShowArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Computed before any ++i, so it says whether args[i] has a value after it.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      std::fputs(kShowUsage, stdout);
      return 0;
    } else if (arg == "--strict") {
      out.strict = true;
    } else if (arg == "--bus-ns") {
      if (!hasValue) return UsageError("--bus-ns needs a time in nanoseconds", kShowUsage);
      // ++i consumes the value, so the loop goes on with the argument after it.
      const std::optional<int64_t> ns = ParseBusNs(args[++i]);
      if (!ns) return UsageError("'" + args[i] + "' is not a bus time (1 to 999999999 nanoseconds)", kShowUsage);
      out.busNs = *ns;
    } else if (arg == "--png") {
      if (!hasValue) return UsageError("--png needs a file name", kShowUsage);
      out.png = args[++i];
    } else if (arg == "--colour") {
      if (!hasValue) return UsageError("--colour needs a colour name", kShowUsage);
      out.colour = display::FindGlassColour(args[++i]);
      if (out.colour == nullptr) {
        std::string names;
        // Builds "yellow-green, green, ..." from the same table FindGlassColour searched, so the
        // list always matches what is accepted.
        for (const display::GlassColourChoice& choice : display::GlassColourChoices()) {
          names += names.empty() ? "" : ", ";
          names += choice.key;
        }
        return UsageError("'" + args[i] + "' is not a glass colour (" + names + ")", kShowUsage);
      }
    } else if (const std::optional<int> status = TakeGlassArg(args, i, out.glass, kShowUsage)) {
      return *status >= 0 ? *status : UsageError("unknown option '" + arg + "'", kShowUsage);
    }
  }
  // Checked only after all arguments are read, because FILE, --module and --clear may come in any
  // order.
  return CheckGlassArgs(out.glass, kShowUsage);
}

// Prints the run's warnings; returns how many were printed.
size_t PrintWarnings(const display::VirtualDisplay& glass, bool strict, const std::string& scriptName) {
  // Anything buffered on standard output, such as the frame, appears before the warnings when both
  // streams share a terminal.
  std::fflush(stdout);
  size_t printed = 0;
  for (const display::Warning& warning : glass.Warnings()) {
    // Skipped warnings are not counted, so without --strict they can never cause exit status 3.
    if (warning.strictOnly && !strict) continue;
    std::cerr << "lcdtool: ";
    if (!scriptName.empty()) std::cerr << scriptName << ": ";
    if (warning.line > 0) std::cerr << "line " << warning.line << ": ";
    std::cerr << WarningSentence(warning) << '\n';
    ++printed;
  }
  return printed;
}

}  // namespace

// The steps run in order: parse, build one virtual display and its port writer, play each script
// onto that same display, print the frame, and optionally write the PNG. The result is 0, or 3 for
// warnings under --strict. Load and script errors leave as exceptions.
int RunShow(const Args& args) {
  ShowArgs options;
  if (const std::optional<int> status = ParseShowArgs(args, options)) return *status;

  display::ModelOptions model;
  model.geometry = GlassGeometry(options.glass);
  model.wiring = options.glass.wiring;
  model.busTimeNs = options.busNs;
  display::VirtualDisplay glass(model);
  lcdtest::PortWriter writer(glass);
  // The writer addresses the port at the model's base, so the display sees every write the script
  // makes.
  writer.BaseAddress = model.base;
  const display::CharRom& rom = display::CharRom::Get(options.glass.rom);
  // Every script is loaded before any plays, so a missing module or file throws before anything is
  // printed.
  const std::vector<ScriptRun> runs = LoadScripts(options.glass);

  size_t warnings = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    // The display is never rebuilt: Cls.ini plays onto whatever Data.ini left. Only the runs after
    // the first call BeginRun.
    if (i > 0) glass.BeginRun();
    try {
      lcdtest::PlayTestScript(runs[i].script, writer);
    } catch (...) {
      // What the glass showed when the script stopped, its warnings, then the error itself.
      WriteOut(FrameText(glass.Frame(), rom));
      PrintWarnings(glass, options.strict, runs[i].name);
      // Rethrows the same exception, so the error is reported after the frame and the warnings
      // printed above.
      throw;
    }
    // Summed over both runs, so a warning in either run makes --strict exit with 3.
    warnings += PrintWarnings(glass, options.strict, runs[i].name);
  }

  // Taken once, so the text and the picture show the same state.
  const display::DisplayFrame frame = glass.Frame();
  WriteOut(FrameText(frame, rom));
  // Picture colour: --colour if given. Otherwise the colour chosen from the module's name,
  // converted to Windows-1251, the code page of catalogue names. Otherwise the first table entry.
  if (options.png) {
    // A still picture shows the character under a blinking cursor, not the block.
    const display::GlassColourChoice& colour =
        options.colour != nullptr ? *options.colour
        : options.glass.module ? display::ColourFromModuleName(archive::Utf8ToCp1251(ModuleName(*options.glass.module)))
                                  : display::GlassColourChoices().front();
    WriteGlassPng(display::RenderGlass(frame, rom, colour.colors, false), *options.png);
  }
  // Returns 3 only when --strict is set and at least one warning was printed.
  return options.strict && warnings > 0 ? 3 : 0;
}

}  // namespace cli

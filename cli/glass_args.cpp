// Options and text framing shared by show and diagnose.
#include "cli/glass_args.h"

#include <string_view>

#include "archive/codepage.h"
#include "cli/terminal.h"
#include "display/glass_text.h"

namespace cli {

// Trailing separators are dropped first, so "Cat\Mod\" and "Cat/Mod" both give "Mod". A name with
// no separator comes back whole, and one of only separators comes back empty.
std::string ModuleName(std::string path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

namespace {

// Why a --size is refused: a plain COLSxROWS past the limits names them, anything else is no size.
std::string SizeError(const std::string& text) {
  // digits is the first non-digit and last the last non-digit, so sign is the text between the two
  // numbers. "99x99" gives "x" and is treated as a size past the limits. "16x2/9" gives "x2/" and
  // is reported as not a size.
  const size_t digits = text.find_first_not_of("0123456789");
  const size_t last = text.find_last_not_of("0123456789");
  const std::string sign = digits == std::string::npos ? "" : text.substr(digits, last - digits + 1);
  // digits > 0 requires a leading digit and last + 1 < size a trailing one. Latin x or X, Cyrillic
  // х or Х, and × count as the separator.
  const bool shaped = digits > 0 && last + 1 < text.size() &&
                      (sign == "x" || sign == "X" || sign == "\u0445" || sign == "\u0425" || sign == "\u00D7");
  if (!shaped) return "'" + text + "' is not a display size (COLSxROWS, e.g. 16x2, or 16x1/1)";
  return "'" + text + "' is no size a display can have: 1 to " + std::to_string(display::kMaxColumns) +
         " columns, 1 to " + std::to_string(display::kMaxRows) + " rows, at most " + std::to_string(display::kMaxCells) +
         " characters in all";
}


}  // namespace

// Takes the command's name from the usage, e.g. "show" from kShowUsage, and passes it with the
// message to the overload taking the command's name.
int UsageError(const std::string& message, const char* usage) {
  // The command's name is the usage's second word: "usage: lcdtool show ...".
  std::string_view command(usage);
  constexpr std::string_view kHead = "usage: lcdtool ";
  if (command.starts_with(kHead)) command.remove_prefix(kHead.size());
  return UsageError(command.substr(0, command.find_first_of(" \n")), message);
}

std::optional<int> TakeGlassArg(const Args& args, size_t& i, GlassArgs& out, const char* usage) {
  const std::string& arg = args[i];
  const bool hasValue = i + 1 < args.size();
  // A flag with no value; CheckGlassArgs later refuses it without --module.
  if (arg == "--clear") {
    out.clear = true;
  } else if (arg == "--module") {
    if (!hasValue) return UsageError("--module needs CATEGORY\\MODULE", usage);
    out.module = args[++i];
  } else if (arg == "--size") {
    if (!hasValue) return UsageError("--size needs COLSxROWS", usage);
    out.size = display::ParseGeometry(args[++i]);
    if (!out.size) return UsageError(SizeError(args[i]), usage);
  } else if (arg == "--rom") {
    if (!hasValue) return UsageError("--rom needs A00, A02 or RU", usage);
    const std::optional<display::RomId> rom = display::ParseRomId(args[++i]);
    if (!rom) return UsageError("'" + args[i] + "' is not a character ROM (A00, A02 or RU)", usage);
    out.rom = *rom;
  } else if (arg == "--wiring") {
    if (!hasValue) return UsageError("--wiring needs a wiring such as E=C0,RW=C1,RS=C2", usage);
    std::string error;
    const std::optional<display::Wiring> wiring = display::ParseWiring(args[++i], error);
    if (!wiring) return UsageError(error, usage);
    out.wiring = *wiring;
  } else if (arg.size() > 1 && arg[0] == '-') {
    return -1;
  } else if (out.file) {
    return UsageError("only one script can be given", usage);
  } else {
    out.file = arg;
  }
  return std::nullopt;
}

std::optional<int> CheckGlassArgs(const GlassArgs& args, const char* usage) {
  // Catches both cases at once: FILE and --module together, or neither.
  if (args.file.has_value() == args.module.has_value()) return UsageError("give either FILE or --module", usage);
  if (args.clear && !args.module) return UsageError("--clear goes with --module", usage);
  return std::nullopt;
}

// --size wins over the module's name. Without either, the default-constructed Geometry is used.
display::Geometry GlassGeometry(const GlassArgs& args) {
  if (args.size) return *args.size;
  if (args.module) return display::GeometryFromName(ModuleName(*args.module));
  return {};
}

std::vector<ScriptRun> LoadScripts(const GlassArgs& args) {
  std::vector<ScriptRun> runs;
  if (args.module) {
    // Data.ini is named only when Cls.ini follows, so a lone script's warnings carry just a line
    // number.
    runs.push_back({LoadModuleScript(*args.module, false), args.clear ? "Data.ini" : ""});
    if (args.clear) runs.push_back({LoadModuleScript(*args.module, true), "Cls.ini"});
  } else {
    runs.push_back({ReadScriptFile(*args.file), ""});
  }
  return runs;
}

std::string RowText(const display::DisplayFrame& frame, const display::CharRom& rom, int row,
                    const std::vector<uint8_t>& boxes) {
  std::string text;
  // The row's characters are appended one by one, each encoded as UTF-8.
  for (const char32_t c : display::GlassRowText(frame, rom, row, boxes)) archive::AppendUtf8(c, text);
  return text;
}

std::string FrameText(const display::DisplayFrame& frame, const display::CharRom& rom,
                      const std::vector<uint8_t>& boxes) {
  std::string text;
  std::string rule;
  // One horizontal line per column, so the top and bottom edges span exactly the row text between
  // the corners.
  for (int c = 0; c < frame.columns; ++c) rule += "\u2500";
  text += "\u250C" + rule + "\u2510\n";
  // Each row sits between two vertical bars, giving rows + 2 lines in all.
  for (int row = 0; row < frame.rows; ++row) text += "\u2502" + RowText(frame, rom, row, boxes) + "\u2502\n";
  text += "\u2514" + rule + "\u2518\n";
  return text;
}

}  // namespace cli

// lcdtool check: lints a whole module library: pictures, scripts, and what the scripts leave on
// the virtual display.
#include <exception>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "cli/commands.h"
#include "cli/terminal.h"
#include "cli/warning_text.h"
#include "display/geometry.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/script_player.h"
#include "library/codepage.h"
#include "library/error_text.h"
#include "library/module_library.h"

namespace cli {
namespace {

constexpr const char* kCheckUsage =
    "usage: lcdtool check [ARCHIVE]\n"
    "\n"
    "Checks every module of a module library (ARCHIVE, default data.zip in the current directory)\n"
    "the way the window would use it: the picture loads and has a sound BMP header; Data.ini and\n"
    "Cls.ini exist, parse and play into the virtual display (wired as the README shows, size from\n"
    "the module's name) without a timing or bus warning at the default bus time; Data.ini leaves\n"
    "text on the display; Cls.ini played after it leaves the display blank.\n"
    "Prints one line per problem, 'CATEGORY\\MODULE: problem', then a summary line.\n"
    "\n"
    "Exit status: 0 no problem found, 3 problems found, 1 the library cannot be read, 2 a usage error.\n";

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | b[at + static_cast<size_t>(i)];
  return value;
}

// What is wrong with a bitmap file's headers, beyond the two bytes the window looks at before
// decoding; empty when it is sound.
std::string BitmapHeaderProblem(const std::vector<uint8_t>& bmp) {
  if (bmp.empty()) return "the picture is empty";
  if (bmp.size() < 18) return "the picture's header is cut short";
  const uint64_t fileSize = Le(bmp, 2, 4);
  if (fileSize > bmp.size()) {
    return "the picture's header says " + std::to_string(fileSize) + " bytes, the file has " + std::to_string(bmp.size());
  }
  const uint32_t infoSize = Le(bmp, 14, 4);
  if (infoSize != 12 && infoSize < 40) return "the picture's info header has an unknown size (" + std::to_string(infoSize) + ")";
  if (14u + infoSize > bmp.size()) return "the picture's header is cut short";
  int64_t width = 0, height = 0;
  uint32_t planes = 0, bits = 0, compression = 0;
  if (infoSize == 12) {
    width = Le(bmp, 18, 2);
    height = Le(bmp, 20, 2);
    planes = Le(bmp, 22, 2);
    bits = Le(bmp, 24, 2);
  } else {
    width = static_cast<int32_t>(Le(bmp, 18, 4));
    height = static_cast<int32_t>(Le(bmp, 22, 4));
    planes = Le(bmp, 26, 2);
    bits = Le(bmp, 28, 2);
    compression = Le(bmp, 30, 4);
  }
  if (height < 0) height = -height;
  if (width <= 0 || height == 0) return "the picture has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
  if (planes != 1) return "the picture has " + std::to_string(planes) + " colour planes, a BMP has 1";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return "the picture has " + std::to_string(bits) + " bits per pixel, a BMP has 1, 4, 8, 16, 24 or 32";
  }
  const uint64_t offset = Le(bmp, 10, 4);
  if (offset < 14u + infoSize || offset > bmp.size()) return "the picture's pixels start outside the file";
  // Uncompressed rows are padded to four bytes; compressed pixels cannot be sized from the header.
  if (compression == 0 || compression == 3) {
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t needed = offset + stride * static_cast<uint64_t>(height);
    if (needed > bmp.size()) {
      return "the picture's pixels need " + std::to_string(needed) + " bytes, the file has " + std::to_string(bmp.size());
    }
  }
  return {};
}

class ModuleChecker {
 public:
  explicit ModuleChecker(const std::string& archiveName) : modules_(archiver_) { modules_.SetArchiveName(archiveName); }

  // Problems of one module, in UTF-8: the model's warnings are UTF-8 already, the archive's and
  // the script player's messages are converted from Windows-1251 here. Pictures and scripts are
  // read as the window reads them, with the same size limits.
  std::vector<std::string> Check(const std::string& category, const std::string& module) {
    problems_.clear();
    CheckPicture(category, module);

    display::ModelOptions options;
    options.geometry = display::GeometryFromName(module);
    display::VirtualDisplay glass(options);
    lcdtest::PortWriter writer(glass);
    writer.BaseAddress = options.base;

    if (Play(library::ScriptKind::OnScript, "Data.ini", glass, writer) && !ShowsText(glass.Frame())) {
      problems_.push_back("Data.ini leaves no text on the display");
    }
    glass.BeginRun();
    if (Play(library::ScriptKind::ClearScript, "Cls.ini", glass, writer) && ShowsText(glass.Frame())) {
      problems_.push_back("Cls.ini leaves text on the display after Data.ini");
    }
    return problems_;
  }

 private:
  void CheckPicture(const std::string& category, const std::string& module) {
    try {
      const std::vector<uint8_t> bytes = modules_.SelectModule(category, module);
      if (const std::string problem = BitmapHeaderProblem(bytes); !problem.empty()) problems_.push_back(problem);
    } catch (const std::exception& e) {
      archiver_.Close();
      problems_.push_back("the picture does not load: " + library::Cp1251ToUtf8(library::ErrorText(e)));
    }
  }

  // Plays one script; false when it could not be played to its end.
  bool Play(library::ScriptKind kind, const std::string& name, display::VirtualDisplay& glass,
            lcdtest::PortWriter& writer) {
    bool played = true;
    try {
      const std::vector<uint8_t> script = modules_.LoadTestScript(kind);
      lcdtest::PlayTestScript(script, writer);
    } catch (const std::exception& e) {
      archiver_.Close();
      problems_.push_back(name + ": " + library::Cp1251ToUtf8(library::ErrorText(e)));
      played = false;
    }
    for (const display::Warning& warning : glass.Warnings()) {
      if (warning.strictOnly) continue;
      // Line 0: the count of warnings past the cap, which belongs to no line (as show prints it).
      const std::string where = warning.line > 0 ? "line " + std::to_string(warning.line) + ": " : "";
      problems_.push_back(name + ": " + where + WarningSentence(warning));
    }
    return played;
  }

  static bool ShowsText(const display::DisplayFrame& frame) {
    if (!frame.displayOn) return false;
    for (uint8_t code : frame.codes) {
      if (code != 0x20) return true;
    }
    return false;
  }

  archive::ArchiveReader archiver_;
  library::ModuleLibrary modules_;
  std::vector<std::string> problems_;
};

}  // namespace

int RunCheck(const Args& args) {
  Args operands;
  if (const std::optional<int> status = CommandOperands(args, 0, 1, kCheckUsage, operands)) return *status;
  const std::string archiveName = operands.empty() ? library::kArchiveName : operands[0];
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  modules.BuildCatalogue(catalogue, archiveName);

  ModuleChecker checker(archiveName);
  size_t moduleCount = 0;
  size_t problemCount = 0;
  size_t badModules = 0;
  for (const library::ModuleCategory& category : catalogue) {
    for (const library::ModuleButton& button : category.Buttons) {
      ++moduleCount;
      const std::vector<std::string> problems = checker.Check(category.Caption, button.Caption);
      if (!problems.empty()) ++badModules;
      for (const std::string& problem : problems) {
        WriteOut(ShowName(category.Caption + '\\' + button.Caption) + ": " + problem + '\n');
      }
      problemCount += problems.size();
    }
  }
  const auto count = [](size_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); };
  if (problemCount == 0) {
    WriteOut(count(moduleCount, " module", " modules") + " checked, no problems found\n");
  } else {
    WriteOut(count(moduleCount, " module", " modules") + " checked, " + count(problemCount, " problem", " problems") +
             " in " + count(badModules, " module", " modules") + "\n");
  }
  return problemCount == 0 ? 0 : 3;
}

}  // namespace cli

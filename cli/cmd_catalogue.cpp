// lcdtool catalogue: the module list as the window shows it; and the --module script loader.
#include <stdexcept>

#include "archive/archive_reader.h"
#include "cli/commands.h"
#include "cli/terminal.h"
#include "library/codepage.h"
#include "library/module_library.h"

namespace cli {

namespace {

constexpr const char* kCatalogueUsage =
    "usage: lcdtool catalogue [--] [ARCHIVE]\n"
    "Prints each category of the module library, its modules indented below it, in the order\n"
    "of the window's list, then 'first: ' and the folder of the module the About panel shows.\n"
    "ARCHIVE defaults to data.zip in the current directory. Control characters in names are\n"
    "shown as ^X (ESC as ^[, line feed as ^J).\n";

}  // namespace

int RunCatalogue(const Args& args) {
  Args operands;
  if (const std::optional<int> status = CommandOperands(args, 0, 1, kCatalogueUsage, operands)) return *status;
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  modules.BuildCatalogue(catalogue, operands.empty() ? library::kArchiveName : operands[0]);
  for (const library::ModuleCategory& category : catalogue) {
    WriteOut(ShowName(category.Caption) + '\n');
    for (const library::ModuleButton& button : category.Buttons) WriteOut("  " + ShowName(button.Caption) + '\n');
  }
  WriteOut("first: " + ShowName(modules.FirstModulePath()) + '\n');
  FinishOutput();
  return 0;
}

std::vector<uint8_t> LoadModuleScript(const std::string& moduleUtf8, bool clear) {
  // "/" is accepted too, since a backslash needs quoting in a shell; a trailing one is allowed.
  std::string path = NameArgument(moduleUtf8);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  if (!path.empty() && path.back() == '\\') path.pop_back();
  const size_t separator = path.find('\\');
  if (separator == std::string::npos || separator == 0 || separator + 1 == path.size() ||
      path.find('\\', separator + 1) != std::string::npos) {
    throw CommandError("--module expects CATEGORY\\MODULE, got '" + moduleUtf8 + "'");
  }
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  modules.SetModulePath(path.substr(0, separator), path.substr(separator + 1));
  return modules.LoadTestScript(clear ? library::ScriptKind::ClearScript : library::ScriptKind::OnScript);
}

}  // namespace cli

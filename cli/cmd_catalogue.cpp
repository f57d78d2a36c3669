// lcdtool catalogue: the module list as the window shows it; and the --module script loader.
#include <iostream>
#include <stdexcept>

#include "archive/archive_reader.h"
#include "cli/commands.h"
#include "library/codepage.h"
#include "library/module_library.h"

namespace cli {

namespace {

constexpr const char* kCatalogueUsage =
    "usage: lcdtool catalogue [ARCHIVE]\n"
    "Prints each category of the module library, its modules indented below it, in the order\n"
    "of the window's list, then 'first: ' and the folder of the module the About panel shows.\n"
    "ARCHIVE defaults to data.zip in the current directory.\n";

}  // namespace

int RunCatalogue(const Args& args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kCatalogueUsage;
    return 0;
  }
  if (args.size() > 1) {
    std::cerr << kCatalogueUsage;
    return 2;
  }
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  modules.BuildCatalogue(catalogue, args.empty() ? library::kArchiveName : args[0]);
  for (const library::ModuleCategory& category : catalogue) {
    std::cout << library::Cp1251ToUtf8(category.Caption) << '\n';
    for (const library::ModuleButton& button : category.Buttons) {
      std::cout << "  " << library::Cp1251ToUtf8(button.Caption) << '\n';
    }
  }
  std::cout << "first: " << library::Cp1251ToUtf8(modules.FirstModulePath()) << '\n';
  return 0;
}

std::vector<uint8_t> LoadModuleScript(const std::string& moduleUtf8, bool clear) {
  // "/" is accepted too, since a backslash needs quoting in a shell; a trailing one is allowed.
  std::string path = library::Utf8ToCp1251(moduleUtf8);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  if (!path.empty() && path.back() == '\\') path.pop_back();
  const size_t separator = path.find('\\');
  if (separator == std::string::npos || separator == 0 || separator + 1 == path.size() ||
      path.find('\\', separator + 1) != std::string::npos) {
    throw std::runtime_error("--module expects CATEGORY\\MODULE, got '" + path + "'");
  }
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  modules.SetModulePath(path.substr(0, separator), path.substr(separator + 1));
  return modules.LoadTestScript(clear ? library::ScriptKind::ClearScript : library::ScriptKind::OnScript);
}

}  // namespace cli

// lcdtool catalogue: the module list as the window shows it; and the --module script loader.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/case_tables.h"
#include "cli/commands.h"
#include "cli/terminal.h"
#include "library/codepage.h"
#include "library/error_text.h"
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
  if (const std::optional<int> status = CommandOperands(args, 0, 1, "catalogue", kCatalogueUsage, operands)) return *status;
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  const std::string archiveName = operands.empty() ? library::kArchiveName : operands[0];
  ExplainingMissingArchive(archiveName, NameAnotherArchive("catalogue"),
                           [&] { modules.BuildCatalogue(catalogue, archiveName); });
  for (const library::ModuleCategory& category : catalogue) {
    WriteOut(ShowName(category.Caption) + '\n');
    for (const library::ModuleButton& button : category.Buttons) WriteOut("  " + ShowName(button.Caption) + '\n');
  }
  WriteOut("first: " + ShowName(modules.FirstModulePath()) + '\n');
  FinishOutput();
  return 0;
}

namespace {

// A name with its letters in one case, by the user's locale, as the archive compares names.
std::string Folded(std::string_view cp1251) {
  const archive::CaseTables& tables = archive::DefaultCaseTables();
  std::string folded(cp1251);
  for (char& c : folded) c = static_cast<char>(tables.Lower[static_cast<uint8_t>(c)]);
  return folded;
}

// Edits (insertions, deletions, changes of one character) that turn a into b.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> SuggestModules(const library::ModuleCatalogue& catalogue, const std::string& asked) {
  const std::string wanted = Folded(asked);
  const bool hasCategory = asked.find('\\') != std::string::npos;
  std::vector<std::string> sameName;
  std::vector<std::pair<size_t, std::string>> near;
  for (const library::ModuleCategory& category : catalogue) {
    for (const library::ModuleButton& button : category.Buttons) {
      const std::string full = category.Caption + '\\' + button.Caption;
      if (!hasCategory && Folded(button.Caption) == wanted) sameName.push_back(full);
      // Without a category the name is held against module names, else against whole paths.
      const std::string candidate = Folded(hasCategory ? full : button.Caption);
      const size_t distance = EditDistance(wanted, candidate);
      // The module is listed: what is missing is one of its files, and no other name helps.
      if (hasCategory && distance == 0) return {};
      if (distance <= std::max<size_t>(2, wanted.size() / 4)) near.emplace_back(distance, full);
    }
  }
  if (sameName.size() == 1) return sameName;
  if (!sameName.empty()) return {};  // the category has to say which one
  // The nearest names, in the order of the list; a few at most.
  size_t nearest = SIZE_MAX;
  for (const auto& [distance, full] : near) nearest = std::min(nearest, distance);
  std::vector<std::string> names;
  for (const auto& [distance, full] : near) {
    if (distance == nearest && names.size() < 3) names.push_back(full);
  }
  return names;
}

namespace {

// " (did you mean 'A' or 'B'?)" for the modules of ./data.zip near the name asked; empty when
// there are none or the library cannot be read (the error at hand is the one to report).
std::string DidYouMean(const std::string& askedCp1251) {
  if (askedCp1251.empty()) return {};
  std::vector<std::string> names;
  try {
    archive::ArchiveReader archiver;
    library::ModuleLibrary modules(archiver);
    library::ModuleCatalogue catalogue;
    modules.BuildCatalogue(catalogue);
    names = SuggestModules(catalogue, askedCp1251);
  } catch (const std::exception&) {
    return {};
  }
  if (names.empty()) return {};
  std::string text = "; did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += "'" + ShowName(names[i]) + "'";
  }
  return text + "?";
}

}  // namespace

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
    throw UsageProblem("--module expects CATEGORY\\MODULE, got '" + moduleUtf8 + "'" + DidYouMean(path));
  }
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  modules.SetModulePath(path.substr(0, separator), path.substr(separator + 1));
  return ExplainingMissingArchive(library::kArchiveName, kModuleArchiveHint, [&] {
    try {
      return modules.LoadTestScript(clear ? library::ScriptKind::ClearScript : library::ScriptKind::OnScript);
    } catch (const archive::ArchiveError& error) {
      if (error.NativeError() != archive::kNativeEntryNotFound) throw;
      const std::string hint = DidYouMean(path);
      if (hint.empty()) throw;
      throw CommandError(library::Cp1251ToUtf8(library::ErrorText(error)) + hint);
    }
  });
}

}  // namespace cli

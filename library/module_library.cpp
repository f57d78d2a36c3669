// The module catalogue, the module picture and the module scripts, all read from data.zip.
#include "library/module_library.h"

#include <stdexcept>
#include <string>

#include "archive/archive_error.h"
#include "archive/runtime_errors.h"

namespace library {

namespace {

constexpr char kSeparator = '\\';

struct ModuleFolder {
  std::string Category;
  std::string Module;
};

// A picture belongs to the catalogue only when its folder is exactly <Category>\<Module>\ with
// both names non-empty. Pictures at the root or directly in a category would give an empty
// name, and deeper ones a module name with a separator in it; neither could be clicked into a
// path that names their picture, so they are left out (and never become FirstModulePath).
bool SplitModuleFolder(const std::string& storedPath, ModuleFolder& folder) {
  const size_t first = storedPath.find(kSeparator);
  if (first == std::string::npos || first == 0) return false;
  const size_t second = storedPath.find(kSeparator, first + 1);
  if (second == std::string::npos || second == first + 1) return false;
  if (second + 1 != storedPath.size()) return false;
  folder.Category = storedPath.substr(0, first);
  folder.Module = storedPath.substr(first + 1, second - first - 1);
  return true;
}

std::string SizeText(uint64_t bytes) {
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

void ModuleLibrary::BuildCatalogue(ModuleCatalogue& catalogue, const std::string& archiveName) {
  archiver_.FileName = archiveName;
  archiver_.Open(archive::kOpenExisting);
  AppendCatalogue(catalogue);
  archiver_.Close();
}

void ModuleLibrary::AppendCatalogue(ModuleCatalogue& catalogue) {
  archive::ArchiveItem item;
  if (!archiver_.FindFirstEntry("*.bmp", item, archive::kDirectoryAttribute)) return;
  ModuleCategory* category = nullptr;
  ModuleButton* button = nullptr;
  do {
    ModuleFolder folder;
    if (!SplitModuleFolder(item.StoredPath, folder)) continue;
    if (firstModulePath_.empty()) firstModulePath_ = item.StoredPath;
    if (category == nullptr || category->Caption != folder.Category) {
      catalogue.push_back(ModuleCategory{folder.Category, kCategoryColor, {}});
      category = &catalogue.back();
      button = nullptr;
    }
    if (button == nullptr || button->Caption != folder.Module) {
      category->Buttons.push_back(ModuleButton{folder.Module});
      button = &category->Buttons.back();
    }
  } while (archiver_.FindNextEntry(item));
}

void ModuleLibrary::SetModulePath(const std::string& category, const std::string& module) {
  modulePath_ = category + kSeparator + module + kSeparator;
}

std::vector<uint8_t> ModuleLibrary::SelectModule(const std::string& category,
                                                 const std::string& module) {
  // Set before the archive is touched: a module whose picture fails is still current.
  SetModulePath(category, module);
  return ExtractPicture(modulePath_ + module + ".bmp");
}

std::vector<uint8_t> ModuleLibrary::LoadTestScript(ScriptKind kind) {
  std::vector<uint8_t> script = ExtractLimited(modulePath_ + ScriptFileName(kind), kMaxScriptBytes, "script");
  archiver_.Close();
  return script;
}

std::vector<uint8_t> ModuleLibrary::FirstModulePicture(const ModuleCatalogue& catalogue) {
  // The archive is opened before the name is built: without data.zip its own error comes first.
  archiver_.FileName = archiveName_;
  archiver_.Open(archive::kOpenExisting);
  if (catalogue.empty() || catalogue.front().Buttons.empty()) {
    archiver_.Close();
    throw std::runtime_error("List index out of bounds (0)");
  }
  return ExtractPicture(firstModulePath_ + catalogue.front().Buttons.front().Caption + ".bmp");
}

std::vector<uint8_t> ModuleLibrary::ExtractPicture(const std::string& entryName) {
  std::vector<uint8_t> picture = ExtractLimited(entryName, kMaxPictureBytes, "picture");
  CheckBitmap(picture);
  archiver_.Close();
  return picture;
}

std::vector<uint8_t> ModuleLibrary::ExtractLimited(const std::string& entryName, uint64_t limit, const char* what) {
  archiver_.FileName = archiveName_;
  archiver_.Open(archive::kOpenExisting);
  // One search: the entry's declared size is checked, then that entry is extracted.
  const archive::ArchiveItem item = archiver_.FindEntryToExtract(entryName);
  if (static_cast<uint64_t>(item.UncompressedSize) > limit) throw EntryTooLarge(what, entryName, limit);
  // Declared sizes are claims: the stream itself refuses to grow past the limit.
  archive::MemorySink sink(static_cast<size_t>(limit));
  try {
    archiver_.ExtractByIndex(item.SearchState.Index, sink);
  } catch (const archive::ArchiveError&) {
    if (sink.Overflowed()) throw EntryTooLarge(what, entryName, limit);
    throw;
  }
  if (sink.Overflowed()) throw EntryTooLarge(what, entryName, limit);
  return sink.TakeData();
}

EntryTooLarge::EntryTooLarge(const std::string& what, const std::string& entryName, uint64_t limit)
    : std::runtime_error("The " + what + " \"" + entryName + "\" is too large: more than " + SizeText(limit)) {}

void CheckBitmap(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;  // an empty picture, shown as nothing
  if (bytes.size() < 14) throw archive::StreamReadError();
  if (bytes[0] != 'B' || bytes[1] != 'M') throw InvalidBitmap();
}

}  // namespace library

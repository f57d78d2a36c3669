// The library in one pass: module files located by one directory walk, read by slot.
#include "library/module_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "archive/archive_error.h"
#include "archive/byte_sink.h"
#include "archive/case_tables.h"
#include "archive/zip_records.h"

namespace library {
namespace {

constexpr size_t kLongestPlainName = archive::kMaskCapacity;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool HasSeparator(std::string_view text) { return std::any_of(text.begin(), text.end(), IsSeparator); }

// Names are compared as the search compares them: either separator as "/", no trailing
// separator, each byte lower-cased by the user's locale. Folded a byte at a time into a reused buffer:
// this runs for every entry of the directory.
std::string_view WithoutTrailingSeparator(std::string_view name) {
  if (!name.empty() && IsSeparator(name.back())) name.remove_suffix(1);
  return name;
}

uint8_t FoldByte(char c, const archive::CaseTables& tables) {
  return IsSeparator(c) ? uint8_t{'/'} : tables.Lower[static_cast<uint8_t>(c)];
}

// end is folded already ("/data.ini").
bool FoldedEndsWith(std::string_view name, std::string_view end, const archive::CaseTables& tables) {
  name = WithoutTrailingSeparator(name);
  if (name.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    if (FoldByte(name[name.size() - end.size() + i], tables) != static_cast<uint8_t>(end[i])) return false;
  }
  return true;
}

void AppendFolded(std::string_view name, const archive::CaseTables& tables, std::string& folded) {
  const size_t start = folded.size();
  folded.resize(start + name.size());
  char* out = folded.data() + start;
  for (const char c : name) *out++ = static_cast<char>(FoldByte(c, tables));
}

// name as stored against one folded already (a stored name never ends in a separator here).
bool FoldedEqualsFolded(std::string_view name, std::string_view folded, const archive::CaseTables& tables) {
  if (name.size() != folded.size()) return false;
  for (size_t i = name.size(); i-- > 0;) {  // from the end: names of one folder share their beginnings
    if (FoldByte(name[i], tables) != static_cast<uint8_t>(folded[i])) return false;
  }
  return true;
}

size_t LastSeparator(std::string_view name) { return name.find_last_of("/\\"); }

void Fold(std::string_view name, const archive::CaseTables& tables, std::string& folded) {
  folded.clear();
  AppendFolded(WithoutTrailingSeparator(name), tables, folded);
}

// A name the search would take as a plain name: no wildcard, no drive, within the mask's room.
// Any other goes through the search itself, which gives its exact answer for it.
bool IsPlainName(std::string_view name) {
  return name.size() <= kLongestPlainName && name.find_first_of("*?:") == std::string_view::npos;
}

// The folder "<Category>/<Module>" of a folded name two levels deep, or empty.
std::string_view ModuleFolderOf(std::string_view folded) {
  const size_t first = folded.find('/');
  if (first == std::string_view::npos || first == 0) return {};
  const size_t second = folded.find('/', first + 1);
  if (second == std::string_view::npos || second == first + 1) return {};
  if (folded.find('/', second + 1) != std::string_view::npos) return {};
  return folded.substr(0, second);
}

int32_t FindBySearch(archive::ArchiveReader& archiver, const std::string& entryName) {
  try {
    return archiver.FindEntryToExtract(entryName).SearchState.Index;
  } catch (const archive::ArchiveError&) {
    return -1;
  }
}

// The archive file with its end put at the start of the central directory, so that no entry's
// data runs into the directory, as for the reader that read it.
class EntryArea final : public archive::ByteSource {
 public:
  EntryArea(std::unique_ptr<archive::ByteSource> file, int64_t end) : file_(std::move(file)), end_(end) {}
  int64_t Size() const override { return end_; }
  int64_t Position() const override { return file_->Position(); }
  void Seek(int64_t position) override { file_->Seek(position); }
  size_t Read(std::span<uint8_t> dst) override { return file_->Read(dst); }

 private:
  std::unique_ptr<archive::ByteSource> file_;
  int64_t end_;
};

int64_t ToSigned(uint64_t value) {
  return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                             : static_cast<int64_t>(value);
}

}  // namespace

LibraryLayout ReadLibraryLayout(archive::ArchiveReader& archiver) {
  ModuleLibrary library(archiver);
  ModuleCatalogue catalogue;
  library.AppendCatalogue(catalogue);

  const archive::CaseTables& tables = archive::DefaultCaseTables();
  const archive::ArchiveDirectory& directory = *archiver.Directory();
  LibraryLayout layout;
  for (ModuleCategory& category : catalogue) {
    for (ModuleButton& button : category.Buttons) layout.Modules.push_back({category.Caption, std::move(button.Caption), -1, -1, -1});
  }

  // Each distinct folder "<category>/<module>", folded: modules whose names differ only in case
  // read the same files. Folders in the order of their first module; their folded names follow
  // one another in one string.
  struct Folder {
    size_t start = 0;
    size_t size = 0;
    size_t moduleNameSize = 0;
    int32_t slots[3] = {-1, -1, -1};  // picture, Data.ini, Cls.ini: the first entry of each name
  };
  std::vector<Folder> folders;
  std::vector<int32_t> folderOf(layout.Modules.size(), -1);  // -1: found through the search
  folders.reserve(layout.Modules.size());
  std::string keys;
  for (size_t m = 0; m < layout.Modules.size(); ++m) {
    const ModuleEntries& module = layout.Modules[m];
    // A separator inside a caption would make the folder's depth ambiguous: the search decides.
    if (HasSeparator(module.Category) || HasSeparator(module.Module)) continue;
    const size_t start = keys.size();
    AppendFolded(module.Category, tables, keys);
    keys += '/';
    AppendFolded(module.Module, tables, keys);
    const size_t size = keys.size() - start;
    // Mostly one module after another; a folder seen before is merged below.
    if (!folders.empty() && folders.back().size == size &&
        keys.compare(folders.back().start, size, keys, start, size) == 0) {
      keys.resize(start);
    } else {
      folders.push_back({start, size, module.Module.size()});
    }
    folderOf[m] = static_cast<int32_t>(folders.size() - 1);
  }
  const auto keyOf = [&keys](const Folder& folder) { return std::string_view(keys).substr(folder.start, folder.size); };
  // keys no longer grows: the map's keys point into it.
  std::unordered_map<std::string_view, int32_t> folderIndex;
  folderIndex.reserve(folders.size());
  std::vector<int32_t> firstOfKey(folders.size());
  for (size_t f = 0; f < folders.size(); ++f) {
    firstOfKey[f] = folderIndex.try_emplace(keyOf(folders[f]), static_cast<int32_t>(f)).first->second;
  }
  for (int32_t& f : folderOf) {
    if (f >= 0) f = firstOfKey[static_cast<size_t>(f)];
  }

  // One walk of the directory in its order. A module's files usually follow one another, so an
  // entry is first compared with the folder of the entry before it and the one after that; other
  // folders are looked up.
  std::vector<int32_t> strayScripts;  // scripts outside every module folder
  std::string folded;
  int32_t current = -1;
  for (int32_t i = 0; i < directory.Count(); ++i) {
    const std::string_view stored = WithoutTrailingSeparator(directory.Entries[static_cast<size_t>(i)].StoredName);
    int kind = -1;
    if (FoldedEndsWith(stored, "/data.ini", tables)) {
      kind = 1;
    } else if (FoldedEndsWith(stored, "/cls.ini", tables)) {
      kind = 2;
    } else if (FoldedEndsWith(stored, ".bmp", tables)) {
      kind = 0;
    } else {
      continue;
    }
    // Compared as stored, folded on the fly: most entries need no copy.
    const size_t cut = LastSeparator(stored);
    const std::string_view folder = cut == std::string_view::npos ? std::string_view() : stored.substr(0, cut);
    const std::string_view file = stored.substr(cut + 1);
    const auto isFolder = [&](size_t f) { return FoldedEqualsFolded(folder, keyOf(folders[f]), tables); };
    if (current < 0 || !isFolder(static_cast<size_t>(current))) {
      const auto next = static_cast<size_t>(current + 1);
      if (next < folders.size() && firstOfKey[next] == static_cast<int32_t>(next) && isFolder(next)) {
        current = static_cast<int32_t>(next);
      } else {
        folded.clear();
        AppendFolded(folder, tables, folded);
        const auto found = folderIndex.find(folded);
        current = found == folderIndex.end() ? -1 : found->second;
      }
    }
    if (current < 0) {
      if (kind != 0) strayScripts.push_back(i);
      continue;
    }
    Folder& owner = folders[static_cast<size_t>(current)];
    if (kind == 0) {
      // <module>.bmp: the folder's last part before ".bmp".
      const std::string_view name = keyOf(owner).substr(owner.size - owner.moduleNameSize);
      if (file.size() != name.size() + 4 || !FoldedEqualsFolded(file.substr(0, name.size()), name, tables)) continue;
    }
    if (owner.slots[kind] < 0) owner.slots[kind] = i;
  }

  std::vector<bool> claimed;  // scripts found through the search, for the rare stray script
  for (size_t m = 0; m < layout.Modules.size(); ++m) {
    ModuleEntries& module = layout.Modules[m];
    const char* const files[3] = {nullptr, ScriptFileName(ScriptKind::OnScript), ScriptFileName(ScriptKind::ClearScript)};
    int32_t* slots[3] = {&module.Picture, &module.Data, &module.Clear};
    // The names are built only for the search: "<category>\<module>\" and the file's name.
    const size_t pathSize = module.Category.size() + module.Module.size() + 2;
    const bool plainPath = IsPlainName(module.Category) && IsPlainName(module.Module);
    for (int k = 0; k < 3; ++k) {
      const size_t fileSize = k == 0 ? module.Module.size() + 4 : std::strlen(files[k]);
      if (folderOf[m] >= 0 && plainPath && pathSize + fileSize <= kLongestPlainName) {
        *slots[k] = folders[static_cast<size_t>(folderOf[m])].slots[k];
        continue;
      }
      *slots[k] = FindBySearch(archiver, module.Path() + (k == 0 ? module.Module + ".bmp" : std::string(files[k])));
      if (k > 0 && *slots[k] >= 0) {
        claimed.resize(static_cast<size_t>(directory.Count()), false);
        claimed[static_cast<size_t>(*slots[k])] = true;
      }
    }
  }

  // Scripts no module reads are rare (a second copy, a folder the list leaves out).
  std::unordered_set<std::string> reported;
  for (const int32_t slot : strayScripts) {
    if (!claimed.empty() && claimed[static_cast<size_t>(slot)]) continue;
    const std::string_view stored = directory.Entries[static_cast<size_t>(slot)].StoredName;
    Fold(stored, tables, folded);
    const std::string_view folder = ModuleFolderOf(folded);
    if (folder.empty() || folderIndex.contains(folder)) continue;
    if (!reported.emplace(folder).second) continue;
    std::string shown(stored.substr(0, folder.size()));
    std::replace(shown.begin(), shown.end(), '/', '\\');
    layout.FoldersWithoutPicture.push_back(std::move(shown));
  }
  return layout;
}

ModuleFileReader::ModuleFileReader(const std::string& archiveName, const archive::ArchiveDirectory& directory)
    : directory_(directory),
      source_(std::make_unique<EntryArea>(archive::FileSource::OpenLocked(archiveName), directory.DirectoryStart)) {}

ModuleFileReader::~ModuleFileReader() = default;

std::vector<uint8_t> ModuleFileReader::Picture(const ModuleEntries& module) {
  std::vector<uint8_t> picture = Extract(module.Picture, module.Path() + module.Module + ".bmp", kMaxPictureBytes, "picture");
  CheckBitmap(picture);
  return picture;
}

std::vector<uint8_t> ModuleFileReader::Script(const ModuleEntries& module, ScriptKind kind) {
  return Extract(kind == ScriptKind::OnScript ? module.Data : module.Clear, module.Path() + ScriptFileName(kind),
                 kMaxScriptBytes, "script");
}

std::vector<uint8_t> ModuleFileReader::Extract(int32_t index, const std::string& entryName, uint64_t limit,
                                               const char* what) {
  if (index < 0 || index >= directory_.Count()) {
    throw archive::ArchiveError(archive::kNativeEntryNotFound, {entryName}, decoder_.Name);
  }
  const archive::DirectoryEntry& entry = directory_.Entries[static_cast<size_t>(index)];
  if (entry.UncompressedSize64() > limit) throw EntryTooLarge(what, entryName, limit);
  if ((entry.Flags & archive::kFlagEncrypted) != 0) throw EncryptedEntry(entryName);
  archive::MemorySink sink(static_cast<size_t>(limit));
  try {
    source_->Seek(ToSigned(entry.LocalHeaderOffset64()));
    if (!decoder_.DecodeEntry(entry, *source_, sink)) throw archive::ArchiveError(archive::kNativeEntryFailed, decoder_.Name);
  } catch (const archive::ArchiveError&) {
    if (sink.Overflowed()) throw EntryTooLarge(what, entryName, limit);
    throw;
  }
  if (sink.Overflowed()) throw EntryTooLarge(what, entryName, limit);
  return sink.TakeData();
}

EncryptedEntry::EncryptedEntry(const std::string& entryName)
    : std::runtime_error("\"" + entryName + "\" is encrypted: the window has no password for it and reads it as empty") {}

}  // namespace library

// The library in one pass: module files located by one directory walk, read by slot.
#include "library/module_files.h"

#include <algorithm>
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

void Fold(std::string_view name, const archive::CaseTables& tables, std::string& folded) {
  name = WithoutTrailingSeparator(name);
  folded.resize(name.size());
  for (size_t i = 0; i < name.size(); ++i) folded[i] = static_cast<char>(FoldByte(name[i], tables));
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
  for (const ModuleCategory& category : catalogue) {
    for (const ModuleButton& button : category.Buttons) layout.Modules.push_back({category.Caption, button.Caption, -1, -1, -1});
  }

  // Each distinct folder "<category>/<module>", folded: modules whose names differ only in case
  // read the same files. Folders in the order of their first module.
  struct Folder {
    std::string key;  // folded
    size_t moduleNameSize = 0;
    int32_t slots[3] = {-1, -1, -1};  // picture, Data.ini, Cls.ini: the first entry of each name
  };
  std::vector<Folder> folders;
  std::vector<int32_t> folderOf(layout.Modules.size(), -1);  // -1: found through the search
  folders.reserve(layout.Modules.size());
  std::string folded;
  for (size_t m = 0; m < layout.Modules.size(); ++m) {
    const ModuleEntries& module = layout.Modules[m];
    // A separator inside a caption would make the folder's depth ambiguous: the search decides.
    if (HasSeparator(module.Category) || HasSeparator(module.Module)) continue;
    Fold(module.Category + '/' + module.Module, tables, folded);
    // Mostly one module after another; a folder seen before is merged below.
    if (folders.empty() || folders.back().key != folded) folders.push_back({folded, module.Module.size()});
    folderOf[m] = static_cast<int32_t>(folders.size() - 1);
  }
  // Keys point into folders, which no longer grows.
  std::unordered_map<std::string_view, int32_t> folderIndex;
  folderIndex.reserve(folders.size());
  std::vector<int32_t> firstOfKey(folders.size());
  for (size_t f = 0; f < folders.size(); ++f) {
    firstOfKey[f] = folderIndex.try_emplace(folders[f].key, static_cast<int32_t>(f)).first->second;
  }
  for (int32_t& f : folderOf) {
    if (f >= 0) f = firstOfKey[static_cast<size_t>(f)];
  }

  // One walk of the directory in its order. A module's files usually follow one another, so an
  // entry is first compared with the folder of the entry before it and the one after that; other
  // folders are looked up.
  std::vector<int32_t> strayScripts;  // scripts outside every module folder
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
    Fold(stored, tables, folded);
    const size_t cut = folded.rfind('/');
    const std::string_view folder = cut == std::string::npos ? std::string_view() : std::string_view(folded).substr(0, cut);
    const std::string_view file = std::string_view(folded).substr(cut + 1);
    if (current < 0 || folders[static_cast<size_t>(current)].key != folder) {
      const auto next = static_cast<size_t>(current + 1);
      if (next < folders.size() && folders[next].key == folder && firstOfKey[next] == static_cast<int32_t>(next)) {
        current = static_cast<int32_t>(next);
      } else {
        const auto found = folderIndex.find(folder);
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
      const std::string_view name = std::string_view(owner.key).substr(owner.key.size() - owner.moduleNameSize);
      if (file.size() != name.size() + 4 || file.substr(0, name.size()) != name) continue;
    }
    if (owner.slots[kind] < 0) owner.slots[kind] = i;
  }

  std::vector<bool> claimed;  // scripts found through the search, for the rare stray script
  for (size_t m = 0; m < layout.Modules.size(); ++m) {
    ModuleEntries& module = layout.Modules[m];
    const std::string path = module.Path();
    const std::string names[3] = {path + module.Module + ".bmp", path + ScriptFileName(ScriptKind::OnScript),
                                  path + ScriptFileName(ScriptKind::ClearScript)};
    int32_t* slots[3] = {&module.Picture, &module.Data, &module.Clear};
    for (int k = 0; k < 3; ++k) {
      if (folderOf[m] >= 0 && IsPlainName(names[k])) {
        *slots[k] = folders[static_cast<size_t>(folderOf[m])].slots[k];
        continue;
      }
      *slots[k] = FindBySearch(archiver, names[k]);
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

// The library in one pass: module files located by one directory walk, read by slot.
#include "library/module_files.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "archive/archive_error.h"
#include "archive/byte_sink.h"
#include "archive/case_tables.h"
#include "archive/zip_records.h"

namespace library {
namespace {

constexpr size_t kLongestPlainName = archive::kMaskCapacity;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Names are compared as the search compares them: either separator as "/", no trailing
// separator, each byte lower-cased by the user's locale. Folded a byte at a time, without copies:
// this runs for every entry of the directory.
std::string_view WithoutTrailingSeparator(std::string_view name) {
  if (!name.empty() && IsSeparator(name.back())) name.remove_suffix(1);
  return name;
}

uint8_t FoldByte(char c, const archive::CaseTables& tables) {
  return IsSeparator(c) ? uint8_t{'/'} : tables.Lower[static_cast<uint8_t>(c)];
}

uint64_t FoldedHash(std::string_view name, const archive::CaseTables& tables) {
  uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (const char c : WithoutTrailingSeparator(name)) hash = (hash ^ FoldByte(c, tables)) * 0x100000001b3;
  // FNV leaves the low bits, which pick the slot, poorly mixed for names that differ in a digit.
  hash ^= hash >> 32;
  hash *= 0xbf58476d1ce4e5b9;
  return hash ^ (hash >> 29);
}

bool FoldedEqual(std::string_view a, std::string_view b, const archive::CaseTables& tables) {
  a = WithoutTrailingSeparator(a);
  b = WithoutTrailingSeparator(b);
  if (a.size() != b.size()) return false;
  for (size_t i = a.size(); i-- > 0;) {  // from the end: names of one folder share their beginnings
    if (FoldByte(a[i], tables) != FoldByte(b[i], tables)) return false;
  }
  return true;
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

// The first slot of each name: an open-addressing table of slot numbers, each with a part of its
// name's hash so that a probe looks at the directory only for a likely match. A few bytes per
// entry, where a map of strings would copy every name.
class FirstSlots {
 public:
  FirstSlots(const archive::ArchiveDirectory& directory, const archive::CaseTables& tables)
      : directory_(directory),
        tables_(tables),
        table_(std::bit_ceil(static_cast<size_t>(std::max(directory.Count(), 1)) * 2)) {}

  void Add(int32_t slot) {
    Place& place = Find(directory_.Entries[static_cast<size_t>(slot)].StoredName);
    if (place.slot < 0) place.slot = slot;  // an equal name seen before keeps its slot
  }
  [[nodiscard]] int32_t SlotOf(std::string_view name) { return Find(name).slot; }

 private:
  struct Place {
    uint32_t tag = 0;
    int32_t slot = -1;
  };

  Place& Find(std::string_view name) {
    const uint64_t hash = FoldedHash(name, tables_);
    const auto tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = table_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Place& place = table_[at];
      if (place.slot < 0) {
        place.tag = tag;
        return place;
      }
      if (place.tag == tag &&
          FoldedEqual(directory_.Entries[static_cast<size_t>(place.slot)].StoredName, name, tables_)) {
        return place;
      }
    }
  }

  const archive::ArchiveDirectory& directory_;
  const archive::CaseTables& tables_;
  std::vector<Place> table_;
};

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
  std::vector<int32_t> scripts;  // slots of the entries named Data.ini or Cls.ini
  FirstSlots firstSlots(directory, tables);
  for (int32_t i = 0; i < directory.Count(); ++i) {
    const std::string_view name = directory.Entries[static_cast<size_t>(i)].StoredName;
    const bool script = FoldedEndsWith(name, "/data.ini", tables) || FoldedEndsWith(name, "/cls.ini", tables);
    if (!script && !FoldedEndsWith(name, ".bmp", tables)) continue;
    if (script) scripts.push_back(i);
    firstSlots.Add(i);
  }

  LibraryLayout layout;
  std::string folded;
  std::vector<bool> claimed(static_cast<size_t>(directory.Count()), false);
  const auto slotOf = [&](const std::string& entryName) {
    const int32_t slot = IsPlainName(entryName) ? firstSlots.SlotOf(entryName) : FindBySearch(archiver, entryName);
    if (slot >= 0) claimed[static_cast<size_t>(slot)] = true;
    return slot;
  };
  for (const ModuleCategory& category : catalogue) {
    for (const ModuleButton& button : category.Buttons) {
      ModuleEntries module{category.Caption, button.Caption};
      const std::string path = module.Path();
      module.Picture = slotOf(path + module.Module + ".bmp");
      module.Data = slotOf(path + ScriptFileName(ScriptKind::OnScript));
      module.Clear = slotOf(path + ScriptFileName(ScriptKind::ClearScript));
      layout.Modules.push_back(std::move(module));
    }
  }

  // Scripts no module reads are rare (a second copy, a folder the list leaves out): only for
  // them is the set of module folders built.
  std::unordered_set<std::string> moduleFolders;
  std::unordered_set<std::string> reported;
  for (const int32_t slot : scripts) {
    if (claimed[static_cast<size_t>(slot)]) continue;
    if (moduleFolders.empty()) {
      for (const ModuleEntries& module : layout.Modules) {
        Fold(module.Category + '/' + module.Module, tables, folded);
        moduleFolders.insert(folded);
      }
    }
    const std::string_view stored = directory.Entries[static_cast<size_t>(slot)].StoredName;
    Fold(stored, tables, folded);
    const std::string_view folder = ModuleFolderOf(folded);
    if (folder.empty() || moduleFolders.contains(std::string(folder))) continue;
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

// Entry search: FindFirstEntry/FindNextEntry over the open archive's directory, in directory order.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "archive/archive_reader.h"
#include "archive/case_tables.h"
#include "archive/mask.h"
#include "archive/zip_records.h"

namespace archive {
namespace {

// The drive of a path: "X:" or the "\\server\share" prefix of a UNC path; empty otherwise.
std::string_view DrivePart(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const size_t serverEnd = path.find('\\', 2);
    if (serverEnd == std::string_view::npos) return path;
    const size_t shareEnd = path.find('\\', serverEnd + 1);
    return shareEnd == std::string_view::npos ? path : path.substr(0, shareEnd);
  }
  return {};
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A folder entry ends with its separator, "/" or, from some Windows tools, "\".
std::string_view WithoutTrailingSeparator(std::string_view name) {
  if (!name.empty() && IsSeparator(name.back())) name.remove_suffix(1);
  return name;
}

// Length of the folder part: up to and including the last "/", "\" or ":"; 0 at the root.
size_t FolderLength(std::string_view path) {
  size_t n = path.size();
  while (n > 0 && !IsSeparator(path[n - 1]) && path[n - 1] != ':') --n;
  return n;
}

std::string_view MaskOf(const SearchState& state) {
  return {state.Mask.data(), strnlen(state.Mask.data(), state.Mask.size())};
}

// The folder parts of an entry and of the mask are equal, case ignored by the user's locale and
// "\\" taken as "/". maskFolder is empty or ends with a separator or ":", so the entry's folder
// is the same when its name starts with maskFolder and holds no separator or ":" after it.
bool SameFolder(std::string_view storedName, std::string_view maskFolder, const CaseTables& tables) {
  const std::string_view name = WithoutTrailingSeparator(storedName);
  if (name.size() < maskFolder.size()) return false;
  const auto fold = [&tables](char c) { return tables.Lower[static_cast<uint8_t>(c == '\\' ? '/' : c)]; };
  // From the end: names in one folder tree share their beginnings.
  for (size_t i = maskFolder.size(); i-- > 0;)
    if (fold(name[i]) != fold(maskFolder[i])) return false;
  return FolderLength(name) == maskFolder.size();
}

// The whole name (either separator) against the mask, then its last component.
bool NameMatches(std::string_view storedName, const FileMask& mask, const CaseTables& tables) {
  const std::string_view name = WithoutTrailingSeparator(storedName);
  if (mask.Matches(name, tables, true)) return true;
  const size_t folder = FolderLength(name);
  return folder > 0 && mask.Matches(name.substr(folder), tables);
}

// Assigns into the item's strings, so a walk reuses their memory instead of allocating per entry.
void FillItem(const DirectoryEntry& entry, ArchiveItem& item) {
  const std::string_view name = WithoutTrailingSeparator(entry.StoredName);
  const size_t folder = FolderLength(name);
  item.StoredPath.assign(name.substr(0, folder));
  std::replace(item.StoredPath.begin(), item.StoredPath.end(), '/', '\\');
  item.FileName.assign(name.substr(folder));
  item.CompressedSize = static_cast<int64_t>(entry.CompressedSize64());
  item.UncompressedSize = static_cast<int64_t>(entry.UncompressedSize64());
  if (item.UncompressedSize > 0) {
    item.CompressionRate = (1.0 - static_cast<double>(item.CompressedSize) /
                                      static_cast<double>(item.UncompressedSize)) * 100.0;
    if (item.CompressionRate < 0) item.CompressionRate = 0;
  } else {
    item.CompressionRate = 100.0;
  }
  item.Encrypted = (entry.Flags & kFlagEncrypted) != 0;
  item.LastModFileDate = entry.LastModFileDate;
  item.LastModFileTime = entry.LastModFileTime;
  item.CRC = entry.CRC;
  item.ExternalFileAttributes = entry.ExternalFileAttributes;
  item.Comment.assign(entry.Comment());
}

}  // namespace

bool ArchiveReader::FindFirstEntry(const std::string& mask, ArchiveItem& item, int32_t searchAttr) {
  EnsureOpen();
  std::string_view prepared = mask;
  if (Options.StorePath != StorePathMode::spFullPathWithDrive) prepared.remove_prefix(DrivePart(mask).size());
  SearchState& state = item.SearchState;
  state.Mask.fill('\0');
  state.SearchAttr = searchAttr;
  state.Index = 0;
  // The mask buffer holds 260 characters; a longer mask is refused rather than cut, since a cut
  // mask would match other names. The cleared buffer keeps FindNextEntry at false as well.
  if (prepared.size() > state.Mask.size()) return false;
  std::copy(prepared.begin(), prepared.end(), state.Mask.begin());
  std::replace(state.Mask.begin(), state.Mask.end(), '\\', '/');
  return Scan(item);
}

bool ArchiveReader::FindNextEntry(ArchiveItem& item) {
  EnsureOpen();
  int32_t& index = item.SearchState.Index;
  if (index < std::numeric_limits<int32_t>::max()) ++index;
  return Scan(item);
}

bool ArchiveReader::Scan(ArchiveItem& item) {
  const ArchiveDirectory* directory = Directory();
  if (directory == nullptr) return false;
  const std::string_view mask = MaskOf(item.SearchState);
  const FileMask fileMask(mask);
  const std::string_view maskFolder = mask.substr(0, FolderLength(mask));
  const CaseTables& tables = DefaultCaseTables();
  const auto attributes = static_cast<uint32_t>(item.SearchState.SearchAttr);
  const int32_t count = directory->Count();
  for (int32_t i = std::max(item.SearchState.Index, 0); i < count; ++i) {
    const DirectoryEntry& entry = directory->Entries[static_cast<size_t>(i)];
    if (!Options.Recurse && !SameFolder(entry.StoredName, maskFolder, tables)) continue;
    if (!NameMatches(entry.StoredName, fileMask, tables)) continue;
    if ((entry.ExternalFileAttributes & kSpecialAttributes & ~attributes) != 0) continue;
    item.SearchState.Index = i;
    FillItem(entry, item);
    return true;
  }
  return false;
}

}  // namespace archive

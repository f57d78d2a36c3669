// Entry search: FindFirstEntry/FindNextEntry over the open archive's directory, in directory order.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "archive/ansi_case.h"
#include "archive/archive_reader.h"
#include "archive/mask.h"

namespace archive {
namespace {

constexpr uint32_t kSpecialAttributes = 0x1E;  // hidden, system, volume label, directory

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

// Everything up to and including the last "\" or ":".
std::string_view DirectoryPart(std::string_view path) {
  const size_t at = path.find_last_of("\\:");
  return at == std::string_view::npos ? std::string_view{} : path.substr(0, at + 1);
}

std::string SlashesToBackslashes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string_view MaskOf(const SearchState& state) {
  return {state.Mask.data(), strnlen(state.Mask.data(), state.Mask.size())};
}

bool SameDirectory(const std::string& storedName, std::string_view mask) {
  std::string_view name = storedName;
  // A folder entry ends with its separator, "/" or, from some Windows tools, "\\".
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.remove_suffix(1);
  const std::string entryDir = AnsiLower(DirectoryPart(SlashesToBackslashes(name)));
  const std::string maskDir = AnsiLower(DirectoryPart(SlashesToBackslashes(mask)));
  return entryDir == maskDir;
}

// Some Windows tools store "\\" as the separator; the prepared mask holds "/" only, so the name is
// brought to the same separator before the whole-name test.
bool NameMatches(const std::string& storedName, std::string_view mask) {
  std::string_view name = storedName;
  if (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.remove_suffix(1);
  std::string slashed(name);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  if (MaskMatch(slashed, mask)) return true;
  const std::string backslashed = SlashesToBackslashes(name);
  const size_t at = backslashed.find_last_of("\\:");
  const std::string_view last =
      at == std::string::npos ? std::string_view(backslashed) : std::string_view(backslashed).substr(at + 1);
  return MaskMatch(last, mask);
}

void FillItem(const DirectoryEntry& entry, ArchiveItem& item) {
  std::string name = SlashesToBackslashes(entry.StoredName);
  if (!name.empty() && name.back() == '\\') name.pop_back();
  const size_t at = name.find_last_of("\\:");
  item.StoredPath = at == std::string::npos ? std::string{} : name.substr(0, at + 1);
  item.FileName = at == std::string::npos ? name : name.substr(at + 1);
  item.CompressedSize = static_cast<int64_t>(entry.CompressedSize64());
  item.UncompressedSize = static_cast<int64_t>(entry.UncompressedSize64());
  if (item.UncompressedSize > 0) {
    item.CompressionRate = (1.0 - static_cast<double>(item.CompressedSize) /
                                      static_cast<double>(item.UncompressedSize)) * 100.0;
    if (item.CompressionRate < 0) item.CompressionRate = 0;
  } else {
    item.CompressionRate = 100.0;
  }
  item.Encrypted = (entry.Flags & 0x0001) != 0;
  item.LastModFileDate = entry.LastModFileDate;
  item.LastModFileTime = entry.LastModFileTime;
  item.CRC = entry.CRC;
  item.ExternalFileAttributes = entry.ExternalFileAttributes;
  item.Comment = entry.Comment;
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
  const auto attributes = static_cast<uint32_t>(item.SearchState.SearchAttr);
  const int32_t count = directory->Count();
  for (int32_t i = std::max(item.SearchState.Index, 0); i < count; ++i) {
    const DirectoryEntry& entry = directory->Entries[static_cast<size_t>(i)];
    if (!Options.Recurse && !SameDirectory(entry.StoredName, mask)) continue;
    if (!NameMatches(entry.StoredName, mask)) continue;
    if ((entry.ExternalFileAttributes & kSpecialAttributes & ~attributes) != 0) continue;
    item.SearchState.Index = i;
    FillItem(entry, item);
    return true;
  }
  return false;
}

}  // namespace archive

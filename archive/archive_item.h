// The caller-owned record of an entry search: the entry found and the state of the search.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace archive {

inline constexpr size_t kMaskCapacity = 260;

// MS-DOS attribute bits, the low byte of an entry's external attributes.
inline constexpr uint32_t kHiddenAttribute = 0x02;
inline constexpr uint32_t kSystemAttribute = 0x04;
inline constexpr uint32_t kVolumeAttribute = 0x08;
inline constexpr uint32_t kDirectoryAttribute = 0x10;
inline constexpr uint32_t kArchiveAttribute = 0x20;
// The attributes a search admits only when its attribute set names them.
inline constexpr uint32_t kSpecialAttributes = kHiddenAttribute | kSystemAttribute | kVolumeAttribute | kDirectoryAttribute;
// The attribute set that admits every entry, directories, hidden and system ones included.
inline constexpr int32_t kAnyAttributes = 0x28BF;

struct SearchState {
  int32_t Index = 0;                      // directory position of the entry last returned
  std::array<char, kMaskCapacity> Mask{}; // prepared mask, zero-terminated when shorter
  int32_t SearchAttr = 0;
};

struct ArchiveItem {
  std::string FileName;    // last component of the stored name
  std::string StoredPath;  // folder part with "\" separators and trailing "\", empty at the root
  int64_t CompressedSize = 0;
  int64_t UncompressedSize = 0;
  double CompressionRate = 0.0;
  bool Encrypted = false;
  uint16_t LastModFileDate = 0;
  uint16_t LastModFileTime = 0;
  uint32_t CRC = 0;
  uint32_t ExternalFileAttributes = 0;
  std::string Comment;
  ::archive::SearchState SearchState;  // leave untouched between FindFirstEntry and FindNextEntry
};

}  // namespace archive

// In-memory model of an open archive's central directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/name_index.h"

namespace archive {

// What a 32-bit size or offset field (a 16-bit disk number) holds when the real value stands in the
// entry's Zip64 extra field.
inline constexpr uint32_t kZip64Marker32 = 0xFFFFFFFF;
inline constexpr uint16_t kZip64Marker16 = 0xFFFF;

// One sub-record of an entry's extra field.
struct ExtraField {
  uint16_t HeaderId = 0;
  uint16_t DataSize = 0;  // after clamping to what the field really holds
  std::vector<uint8_t> Data;
};

// A central directory record. The fixed part holds the values exactly as stored, Zip64 markers
// (0xFFFFFFFF, 0xFFFF) included: sizes and offsets are the archive's claims, not facts.
struct DirectoryEntry {
  static constexpr uint32_t kSignature = 0x02014b50;
  static constexpr size_t kFixedSize = 46;

  uint32_t Signature = 0;  // a central record without its signature makes the directory unusable
  uint16_t VersionMadeBy = 0;
  uint16_t VersionNeeded = 0;
  uint16_t Flags = 0;
  uint16_t CompressionMethod = 0;
  uint16_t LastModFileTime = 0;
  uint16_t LastModFileDate = 0;
  uint32_t CRC = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t FileNameLength = 0;  // as stored, even when the name was cut at a zero byte
  uint16_t ExtraFieldLength = 0;
  uint16_t FileCommentLength = 0;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalFileAttributes = 0;
  uint32_t ExternalFileAttributes = 0;
  uint32_t LocalHeaderOffset = 0;  // the only field the prefix correction may change

  std::string StoredName;  // after OEM-to-ANSI conversion; separators as stored
  std::string Comment;     // as stored, unconverted
  std::vector<ExtraField> ExtraFields;

  bool HasZip64 = false;
  // Meaningful only where the matching 32-bit field holds its marker; 0 otherwise.
  uint64_t Zip64UncompressedSize = 0;
  uint64_t Zip64CompressedSize = 0;
  uint64_t Zip64LocalHeaderOffset = 0;
  uint32_t Zip64DiskNumberStart = 0;

  // The values in force: the Zip64 one exactly where the 32-bit field holds the marker.
  uint64_t CompressedSize64() const {
    return CompressedSize == kZip64Marker32 ? Zip64CompressedSize : CompressedSize;
  }
  uint64_t UncompressedSize64() const {
    return UncompressedSize == kZip64Marker32 ? Zip64UncompressedSize : UncompressedSize;
  }
  uint64_t LocalHeaderOffset64() const {
    return LocalHeaderOffset == kZip64Marker32 ? Zip64LocalHeaderOffset : LocalHeaderOffset;
  }
};

class ArchiveDirectory {
 public:
  std::vector<DirectoryEntry> Entries;
  NameIndex Names;  // lower-cased StoredName per slot, same length as Entries

  std::array<uint8_t, 22> EndRecord{};  // all zero when none was found
  std::string GlobalComment;
  std::array<uint8_t, 20> Zip64Locator{};
  std::array<uint8_t, 56> Zip64EndRecord{};
  bool IsZip64 = false;
  int64_t PrefixLength = 0;  // where entry 0's local header was found (see FindPrefix)
  // How far entry 0's local header lies behind the offset its record gives: the length of foreign
  // data in front of an archive whose offsets count from its own start; 0 when nothing was found.
  int64_t PrefixShift = 0;
  int64_t DirectoryStart = 0;

  int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
  // Copy of entry i; raises ArchiveError native 2 (no owner) outside the entries.
  DirectoryEntry Entry(int32_t index) const;
  // Entry i for in-place use; raises ArchiveError native 3 (no owner) outside the entries.
  DirectoryEntry& EntryRef(int32_t index);
};

}  // namespace archive

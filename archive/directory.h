// In-memory model of an open archive's central directory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/byte_arena.h"
#include "archive/le_reader.h"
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

// Calls visit(headerId, data) for each sub-record of an extra field, in stored order. A declared
// size is clamped to what the field still holds; a header cut short by the end of the field keeps
// the bytes that are there (missing ones read as 0), and nothing beyond the field is ever taken.
template <class Visit>
void ForEachExtraField(std::span<const uint8_t> field, Visit visit) {
  size_t consumed = 0;
  while (consumed < field.size()) {
    std::array<uint8_t, 4> header{};
    std::copy_n(field.begin() + static_cast<std::ptrdiff_t>(consumed), std::min<size_t>(4, field.size() - consumed),
                header.begin());
    consumed += 4;
    const size_t room = consumed < field.size() ? field.size() - consumed : 0;
    const size_t size = std::min<size_t>(LoadLe16(header.data() + 2), room);
    visit(LoadLe16(header.data()), field.subspan(std::min(consumed, field.size()), size));
    consumed += size;
  }
}

// The parts of a record that most entries lack, kept apart so that the list of entries stays small
// (its memory is most of what opening a large archive costs).
struct EntryExtras {
  std::string_view Comment;             // as stored, unconverted
  std::span<const uint8_t> ExtraBytes;  // the whole extra field as stored
  uint64_t Zip64UncompressedSize = 0;
  uint64_t Zip64CompressedSize = 0;
  uint64_t Zip64LocalHeaderOffset = 0;
  uint32_t Zip64DiskNumberStart = 0;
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
  bool HasZip64 = false;  // a Zip64 sub-record was read (here, where it fills the padding)
  uint32_t ExternalFileAttributes = 0;
  uint32_t LocalHeaderOffset = 0;  // the only field the prefix correction may change

  // The variable parts are kept by the directory (the name by its Names) and stay valid while it
  // holds its entries; an entry owns no memory of its own.
  std::string_view StoredName;  // after OEM-to-ANSI conversion; separators as stored
  EntryExtras* Extras = nullptr;  // none when the record has no comment, extra field or Zip64 value

  std::string_view Comment() const { return Extras != nullptr ? Extras->Comment : std::string_view{}; }
  std::span<const uint8_t> ExtraBytes() const {
    return Extras != nullptr ? Extras->ExtraBytes : std::span<const uint8_t>{};
  }
  // Meaningful only where the matching 32-bit field holds its marker; 0 otherwise.
  uint64_t Zip64UncompressedSize() const { return Extras != nullptr ? Extras->Zip64UncompressedSize : 0; }
  uint64_t Zip64CompressedSize() const { return Extras != nullptr ? Extras->Zip64CompressedSize : 0; }
  uint64_t Zip64LocalHeaderOffset() const { return Extras != nullptr ? Extras->Zip64LocalHeaderOffset : 0; }
  uint32_t Zip64DiskNumberStart() const { return Extras != nullptr ? Extras->Zip64DiskNumberStart : 0; }

  // The values in force: the Zip64 one exactly where the 32-bit field holds the marker.
  uint64_t CompressedSize64() const {
    return CompressedSize == kZip64Marker32 ? Zip64CompressedSize() : CompressedSize;
  }
  uint64_t UncompressedSize64() const {
    return UncompressedSize == kZip64Marker32 ? Zip64UncompressedSize() : UncompressedSize;
  }
  uint64_t LocalHeaderOffset64() const {
    return LocalHeaderOffset == kZip64Marker32 ? Zip64LocalHeaderOffset() : LocalHeaderOffset;
  }

  // The extra field split into its sub-records.
  std::vector<ExtraField> ExtraFields() const;
};

class ArchiveDirectory {
 public:
  std::vector<DirectoryEntry> Entries;
  NameIndex Names;  // the entries' names, slot i for entry i; same length as Entries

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

  // Keeps a copy of bytes an entry refers to (its comment, its extra field) until ClearEntries.
  std::span<const uint8_t> Keep(std::span<const uint8_t> bytes) { return kept_.Copy(bytes); }
  // The entry's extras for filling in, made empty when it has none yet.
  EntryExtras& ExtrasOf(DirectoryEntry& entry) {
    if (entry.Extras == nullptr) entry.Extras = kept_.New<EntryExtras>();
    return *entry.Extras;
  }
  // Releases the entries, their names and everything kept for them.
  void ClearEntries() noexcept;

 private:
  ByteArena kept_;
};

}  // namespace archive

// LocateEndRecord, ReadDirectory and the parts of one central directory record.
#include "archive/directory_reader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "archive/archive_error.h"
#include "archive/le_reader.h"
#include "archive/oem_codepage.h"
#include "archive/recovery.h"
#include "archive/runtime_errors.h"
#include "archive/zip_records.h"

namespace archive {
namespace {

// The largest end record with its comment (22 + 65535 bytes) always lies within this tail.
constexpr int64_t kEndSearchWindow = 65600;
constexpr uint16_t kZip64ExtraId = 0x0001;

// A central directory that cannot be what it claims; caught below, where it turns into a rebuild.
struct DamagedDirectory : std::exception {
  const char* what() const noexcept override { return "damaged central directory"; }
};

// Reads the 56 bytes at position into the Zip64 end record; true when they carry its signature.
bool ReadZip64EndRecordAt(ByteSource& source, uint64_t position, ArchiveDirectory& directory) {
  const auto size = static_cast<uint64_t>(source.Size());
  if (size < Zip64EndRecord::kSize || position > size - Zip64EndRecord::kSize) return false;
  source.Seek(static_cast<int64_t>(position));
  source.ReadExact(directory.Zip64EndRecord);
  return LoadLe32(directory.Zip64EndRecord.data()) == Zip64EndRecord::kSignature;
}

std::vector<uint8_t> ReadBytes(ByteSource& source, size_t count) {
  std::vector<uint8_t> bytes(count);
  source.ReadExact(bytes);
  return bytes;
}

void ReadRecord(ByteSource& source, ArchiveDirectory& directory, bool oemFileNames) {
  std::array<uint8_t, DirectoryEntry::kFixedSize> fixed{};
  source.ReadExact(fixed);
  LeReader r(fixed);
  DirectoryEntry e;
  e.Signature = r.U32();
  // Anything else here means the count-back missed the directory (bytes between it and the end
  // record, a wrong size): taking 46 stray bytes as a record would list a made-up entry.
  if (e.Signature != DirectoryEntry::kSignature) throw DamagedDirectory();
  e.VersionMadeBy = r.U16();
  e.VersionNeeded = r.U16();
  e.Flags = r.U16();
  e.CompressionMethod = r.U16();
  e.LastModFileTime = r.U16();
  e.LastModFileDate = r.U16();
  e.CRC = r.U32();
  e.CompressedSize = r.U32();
  e.UncompressedSize = r.U32();
  e.FileNameLength = r.U16();
  e.ExtraFieldLength = r.U16();
  e.FileCommentLength = r.U16();
  e.DiskNumberStart = r.U16();
  e.InternalFileAttributes = r.U16();
  e.ExternalFileAttributes = r.U32();
  e.LocalHeaderOffset = r.U32();

  if (e.FileNameLength > 0) e.StoredName = ConvertName(ReadBytes(source, e.FileNameLength), oemFileNames);
  if (e.ExtraFieldLength > 0) ParseExtraField(ReadBytes(source, e.ExtraFieldLength), e);
  if (e.FileCommentLength > 0) {
    const std::vector<uint8_t> comment = ReadBytes(source, e.FileCommentLength);
    e.Comment.assign(comment.begin(), comment.end());
  }
  directory.Names.Append(e.StoredName);
  directory.Entries.push_back(std::move(e));
}

}  // namespace

std::string ConvertName(std::span<const uint8_t> stored, bool oemFileNames) {
  const auto end = std::find(stored.begin(), stored.end(), uint8_t{0});
  std::string name(stored.begin(), end);
  return oemFileNames ? OemToAnsi(name) : name;
}

void ParseExtraField(std::span<const uint8_t> field, DirectoryEntry& entry) {
  entry.HasZip64 = false;
  size_t consumed = 0;
  while (consumed < field.size()) {
    ExtraField sub;
    // A header cut short by the end of the field keeps the bytes that are there; the reader never
    // takes bytes beyond the field, so the comment and the next record stay in place.
    std::array<uint8_t, 4> header{};
    const size_t headerBytes = std::min<size_t>(4, field.size() - consumed);
    std::memcpy(header.data(), field.data() + consumed, headerBytes);
    sub.HeaderId = LoadLe16(header.data());
    const uint16_t declared = LoadLe16(header.data() + 2);
    consumed += 4;
    const size_t room = consumed < field.size() ? field.size() - consumed : 0;
    sub.DataSize = static_cast<uint16_t>(std::min<size_t>(declared, room));
    if (sub.DataSize > 0) sub.Data.assign(field.data() + consumed, field.data() + consumed + sub.DataSize);
    consumed += sub.DataSize;

    if (sub.HeaderId == kZip64ExtraId) {
      LeReader r(sub.Data);
      if (entry.UncompressedSize == kZip64Marker32 && r.Remaining() >= 8) entry.Zip64UncompressedSize = r.U64();
      if (entry.CompressedSize == kZip64Marker32 && r.Remaining() >= 8) entry.Zip64CompressedSize = r.U64();
      if (entry.LocalHeaderOffset == kZip64Marker32 && r.Remaining() >= 8) entry.Zip64LocalHeaderOffset = r.U64();
      // Two bytes, not the four of the standard: the disk number is only ever 16 bits wide here.
      if (entry.DiskNumberStart == kZip64Marker16 && r.Remaining() >= 2) entry.Zip64DiskNumberStart = r.U16();
      entry.HasZip64 = true;
    }
    entry.ExtraFields.push_back(std::move(sub));
  }
}

std::optional<int64_t> LocateEndRecord(ByteSource& source, ArchiveDirectory& directory) {
  directory.GlobalComment.clear();
  directory.EndRecord.fill(0);
  const int64_t size = source.Size();
  const int64_t window = std::min(size, kEndSearchWindow);
  if (window < static_cast<int64_t>(EndRecord::kSize)) return std::nullopt;

  std::vector<uint8_t> tail(static_cast<size_t>(window));
  source.Seek(size - window);
  source.ReadExact(tail);
  for (size_t k = tail.size() - 1; k >= 3; --k) {
    if (tail[k - 3] != 0x50 || tail[k - 2] != 0x4B || tail[k - 1] != 0x05 || tail[k] != 0x06) continue;
    const size_t at = k - 3;
    const int64_t position = size - window + static_cast<int64_t>(at);
    const int64_t after = size - (position + static_cast<int64_t>(EndRecord::kSize));
    if (after < 0 || LoadLe16(&tail[at + 20]) != after) continue;
    std::copy_n(tail.begin() + static_cast<std::ptrdiff_t>(at), EndRecord::kSize, directory.EndRecord.begin());
    directory.GlobalComment.assign(tail.begin() + static_cast<std::ptrdiff_t>(at + EndRecord::kSize), tail.end());
    return position;
  }
  return std::nullopt;
}

void ReadDirectory(ByteSource& source, ArchiveDirectory& directory, bool oemFileNames) {
  directory.Entries.clear();
  directory.Names.Clear();
  directory.PrefixLength = 0;
  directory.PrefixShift = 0;
  directory.IsZip64 = false;

  const auto found = LocateEndRecord(source, directory);
  if (!found) return RebuildFromLocalHeaders(source, directory, oemFileNames);
  int64_t p = *found;
  const EndRecord end = EndRecord::Parse(std::span<const uint8_t, EndRecord::kSize>(directory.EndRecord));

  if (p > static_cast<int64_t>(Zip64Locator::kSize)) {
    source.Seek(p - static_cast<int64_t>(Zip64Locator::kSize));
    source.ReadExact(directory.Zip64Locator);
    if (LoadLe32(directory.Zip64Locator.data()) == Zip64Locator::kSignature) {
      directory.IsZip64 = true;
      p -= static_cast<int64_t>(Zip64Locator::kSize);
    }
  }
  const Zip64Locator locator =
      Zip64Locator::Parse(std::span<const uint8_t, Zip64Locator::kSize>(directory.Zip64Locator));

  if (directory.IsZip64) {
    // The record must fit in front of the locator; an empty Zip64 archive has it at position 0.
    // Its stored offset counts from the archive's own start, so foreign data in front (a
    // self-extractor's stub) moves the record away from it: then it is looked for directly in
    // front of the locator, where the count-back expects it anyway.
    const auto fits = p >= static_cast<int64_t>(Zip64EndRecord::kSize);
    const auto size = static_cast<uint64_t>(source.Size());
    const bool storedInFile = size >= Zip64EndRecord::kSize && locator.EndRecordOffset <= size - Zip64EndRecord::kSize;
    const bool recordFound =
        fits && ((storedInFile && ReadZip64EndRecordAt(source, locator.EndRecordOffset, directory)) ||
                 ReadZip64EndRecordAt(source, static_cast<uint64_t>(p) - Zip64EndRecord::kSize, directory));
    if (recordFound) {
      p -= static_cast<int64_t>(Zip64EndRecord::kSize);
    } else if (!end.HasZip64Markers()) {
      // The locator signature was only bytes of the last record (a name, a comment) and the end
      // record needs no Zip64 values: the archive is read as the plain one it is.
      directory.IsZip64 = false;
      directory.Zip64EndRecord.fill(0);
      p += static_cast<int64_t>(Zip64Locator::kSize);
    } else if (fits && !storedInFile) {
      throw StreamReadError();
    } else {
      throw ArchiveError(40, nullptr);
    }
  }
  if (!directory.IsZip64 && end.TotalEntries == kZip64Marker16) {
    return RebuildFromLocalHeaders(source, directory, oemFileNames);
  }

  // The directory disk (offset 6, or the Zip64 end record's) matters only to multi-volume archives.
  const int64_t thisDisk =
      end.ThisDisk != kZip64Marker16 ? end.ThisDisk : (directory.IsZip64 ? int64_t{locator.TotalDisks} - 1 : 0);
  // A later volume of a multi-volume archive: those are not read here.
  if (thisDisk > 0) throw ArchiveError(35, nullptr);

  uint64_t count = end.TotalEntries;
  uint64_t directorySize = end.DirectorySize;
  if (directory.IsZip64) {
    const Zip64EndRecord end64 =
        Zip64EndRecord::Parse(std::span<const uint8_t, Zip64EndRecord::kSize>(directory.Zip64EndRecord));
    count = end64.TotalEntries & 0xFFFFFFFF;
    directorySize = end64.DirectorySize;
  }

  // The directory is found by counting back from the end record, not by its stored offset, so an
  // archive behind foreign data is still read. A count the space before the end record cannot
  // hold (46 bytes per record at least) is a damaged directory, never an allocation.
  const bool usable = p >= 0 && directorySize <= static_cast<uint64_t>(p) &&
                      count <= (directorySize / DirectoryEntry::kFixedSize);
  bool read = usable;
  if (usable) {
    const int64_t start = p - static_cast<int64_t>(directorySize);
    directory.DirectoryStart = count > 0 ? start : 0;
    try {
      directory.Entries.reserve(count);
      source.Seek(start);
      for (uint64_t i = 0; i < count; ++i) ReadRecord(source, directory, oemFileNames);
    } catch (const std::exception&) {
      read = false;
    }
  }
  if (!read) {
    directory.DirectoryStart = 0;
    return RebuildFromLocalHeaders(source, directory, oemFileNames);
  }

  if (thisDisk == 0) FindPrefix(source, directory, p);
  CorrectOffsets(directory);
}

}  // namespace archive

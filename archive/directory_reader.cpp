// LocateEndRecord, ReadDirectory and the parts of one central directory record.
#include "archive/directory_reader.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "archive/archive_error.h"
#include "archive/entry_name.h"
#include "archive/le_reader.h"
#include "archive/recovery.h"
#include "archive/runtime_errors.h"
#include "archive/zip_records.h"

namespace archive {
namespace {

// The largest end record with its comment (22 + 65535 bytes) always lies within this tail.
constexpr int64_t kEndSearchWindow = 65600;
// The directory is read in pieces of this size into one buffer that is reused: large enough that
// reading costs a few calls, small enough to stay in the cache, and fresh memory (whose first
// touch is what a large directory costs most) is spent only on what the entries keep. A lying
// size costs no memory either.
constexpr size_t kDirectoryPiece = 256u << 10;

// Reads the 56 bytes at position into the Zip64 end record; true when they carry its signature.
bool ReadZip64EndRecordAt(ByteSource& source, uint64_t position, ArchiveDirectory& directory) {
  const auto size = static_cast<uint64_t>(source.Size());
  if (size < Zip64EndRecord::kSize || position > size - Zip64EndRecord::kSize) return false;
  source.Seek(static_cast<int64_t>(position));
  source.ReadExact(directory.Zip64EndRecord);
  return LoadLe32(directory.Zip64EndRecord.data()) == Zip64EndRecord::kSignature;
}

// The central directory's bytes from its first record on, read piece by piece as the records
// need them, up to the end of the file if they run past the claimed size (a claim is no limit). A
// record never spans a refill, so what Take returns stays valid until the next Take.
class DirectoryWindow {
 public:
  DirectoryWindow(ByteSource& source, int64_t start, uint64_t claimedSize)
      : source_(source), next_(start), firstRead_(static_cast<size_t>(std::min<uint64_t>(claimedSize, kDirectoryPiece))) {}

  // The next count bytes, or nullptr when the file ends first.
  const uint8_t* Take(size_t count) {
    if (end_ - at_ < count && !Refill(count)) return nullptr;
    const uint8_t* bytes = buffer_.data() + at_;
    at_ += count;
    return bytes;
  }

 private:
  bool Refill(size_t count) {
    const size_t kept = end_ - at_;
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(at_), buffer_.begin() + static_cast<std::ptrdiff_t>(end_),
              buffer_.begin());
    const size_t wanted = std::max(count, buffer_.empty() ? firstRead_ : kDirectoryPiece);
    if (buffer_.size() < wanted) buffer_.resize(wanted);
    source_.Seek(next_);
    const size_t got = source_.Read(std::span<uint8_t>(buffer_).subspan(kept));
    next_ += static_cast<int64_t>(got);
    at_ = 0;
    end_ = kept + got;
    return end_ >= count;
  }

  ByteSource& source_;
  int64_t next_;  // file position of the byte after the buffer's end
  size_t firstRead_;
  std::vector<uint8_t> buffer_;
  size_t at_ = 0;
  size_t end_ = 0;
};

// Takes the Zip64 values an entry's extra field carries for the fields that hold their marker.
void TakeZip64Values(DirectoryEntry& entry, EntryExtras& extras) {
  entry.HasZip64 = false;
  ForEachExtraField(extras.ExtraBytes, [&entry, &extras](uint16_t id, std::span<const uint8_t> data) {
    if (id != kZip64ExtraId) return;
    LeReader r(data);
    if (entry.UncompressedSize == kZip64Marker32 && r.Remaining() >= 8) extras.Zip64UncompressedSize = r.U64();
    if (entry.CompressedSize == kZip64Marker32 && r.Remaining() >= 8) extras.Zip64CompressedSize = r.U64();
    if (entry.LocalHeaderOffset == kZip64Marker32 && r.Remaining() >= 8) extras.Zip64LocalHeaderOffset = r.U64();
    // Two bytes, not the four of the standard: the disk number is only ever 16 bits wide here.
    if (entry.DiskNumberStart == kZip64Marker16 && r.Remaining() >= 2) extras.Zip64DiskNumberStart = r.U16();
    entry.HasZip64 = true;
  });
}

// Reads one record into the directory; false when the file ends inside it or it is no record.
bool ReadRecord(DirectoryWindow& window, ArchiveDirectory& directory, bool oemFileNames) {
  const uint8_t* fixed = window.Take(DirectoryEntry::kFixedSize);
  if (fixed == nullptr) return false;
  LeReader r(std::span<const uint8_t>(fixed, DirectoryEntry::kFixedSize));
  DirectoryEntry e;
  e.Signature = r.U32();
  // Anything else here means the count-back missed the directory (bytes between it and the end
  // record, a wrong size): taking 46 stray bytes as a record would list a made-up entry.
  if (e.Signature != DirectoryEntry::kSignature) return false;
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

  const uint8_t* name = window.Take(e.FileNameLength);
  if (name == nullptr) return false;
  e.StoredName = ConvertName({name, e.FileNameLength}, oemFileNames, directory.Names);
  if (e.ExtraFieldLength > 0) {
    const uint8_t* extra = window.Take(e.ExtraFieldLength);
    if (extra == nullptr) return false;
    EntryExtras& extras = directory.ExtrasOf(e);
    extras.ExtraBytes = directory.Keep({extra, e.ExtraFieldLength});
    TakeZip64Values(e, extras);
  }
  if (e.FileCommentLength > 0) {
    const uint8_t* comment = window.Take(e.FileCommentLength);
    if (comment == nullptr) return false;
    const std::span<const uint8_t> kept = directory.Keep({comment, e.FileCommentLength});
    directory.ExtrasOf(e).Comment = {reinterpret_cast<const char*>(kept.data()), kept.size()};
  }
  directory.Entries.push_back(e);
  return true;
}

}  // namespace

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
  directory.ClearEntries();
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
      throw ArchiveError(kNativeNoZip64EndRecord);
    }
  }
  if (!directory.IsZip64 && end.TotalEntries == kZip64Marker16) {
    return RebuildFromLocalHeaders(source, directory, oemFileNames);
  }

  // The directory disk (offset 6, or the Zip64 end record's) matters only to multi-volume archives.
  const int64_t thisDisk =
      end.ThisDisk != kZip64Marker16 ? end.ThisDisk : (directory.IsZip64 ? int64_t{locator.TotalDisks} - 1 : 0);
  // A later volume of a multi-volume archive: those are not read here.
  if (thisDisk > 0) throw ArchiveError(kNativeInvalidArchive);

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
      DirectoryWindow window(source, start, directorySize);
      for (uint64_t i = 0; i < count && read; ++i) read = ReadRecord(window, directory, oemFileNames);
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

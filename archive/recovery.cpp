// FindPrefix, the offset correction and RebuildFromLocalHeaders.
#include "archive/recovery.h"

#include <algorithm>
#include <utility>

#include "archive/archive_error.h"
#include "archive/archive_item.h"
#include "archive/entry_name.h"
#include "archive/le_reader.h"
#include "archive/zip_records.h"

namespace archive {
namespace {

constexpr size_t kPrefixBlock = 10000;
constexpr size_t kRebuildBlock = 65535;

// Restores the source's position when a search is done with it.
class PositionKeeper {
 public:
  explicit PositionKeeper(ByteSource& source) : source_(source), position_(source.Position()) {}
  ~PositionKeeper() { source_.Seek(position_); }

 private:
  ByteSource& source_;
  int64_t position_;
};

template <size_t N>
bool ReadAt(ByteSource& source, int64_t position, std::array<uint8_t, N>& out) {
  source.Seek(position);
  return source.Read(out) == N;
}

// The sizes a local header gives: a field holding the Zip64 marker has its value in the header's
// Zip64 extra field (uncompressed before compressed); nullopt when that value cannot be read.
std::optional<std::pair<uint64_t, uint64_t>> LocalSizes(ByteSource& source, int64_t header,
                                                         const LocalFileHeader& local) {
  uint64_t uncompressed = local.UncompressedSize;
  uint64_t compressed = local.CompressedSize;
  if (uncompressed != kZip64Marker32 && compressed != kZip64Marker32) return std::pair{uncompressed, compressed};
  std::vector<uint8_t> extra(local.ExtraFieldLength);
  source.Seek(header + static_cast<int64_t>(LocalFileHeader::kSize) + local.FileNameLength);
  if (source.Read(extra) != extra.size()) return std::nullopt;
  // The first Zip64 sub-record decides; without one, or when it is short, the sizes are unknown.
  std::optional<std::pair<uint64_t, uint64_t>> sizes;
  bool seen = false;
  ForEachExtraField(extra, [&](uint16_t id, std::span<const uint8_t> data) {
    if (id != kZip64ExtraId || seen) return;
    seen = true;
    LeReader r(data);
    if (uncompressed == kZip64Marker32) {
      if (r.Remaining() < 8) return;
      uncompressed = r.U64();
    }
    if (compressed == kZip64Marker32) {
      if (r.Remaining() < 8) return;
      compressed = r.U64();
    }
    sizes = std::pair{uncompressed, compressed};
  });
  return sizes;
}

}  // namespace

SignatureScanner::SignatureScanner(ByteSource& source, uint32_t signature, size_t blockSize)
    : source_(source),
      signature_{static_cast<uint8_t>(signature), static_cast<uint8_t>(signature >> 8),
                 static_cast<uint8_t>(signature >> 16), static_cast<uint8_t>(signature >> 24)},
      blockSize_(std::max<size_t>(blockSize, 8)) {}

bool SignatureScanner::Load(int64_t start) {
  if (start >= source_.Size()) return false;
  block_.resize(blockSize_);
  source_.Seek(start);
  block_.resize(source_.Read(block_));
  blockStart_ = start;
  return block_.size() >= 4;
}

std::optional<int64_t> SignatureScanner::Next(int64_t from) {
  PositionKeeper keep(source_);
  if (from < 0) from = 0;
  const auto blockEnd = [this] { return blockStart_ + static_cast<int64_t>(block_.size()); };
  if (blockStart_ < 0 || from < blockStart_ || from + 4 > blockEnd()) {
    if (!Load(from)) return std::nullopt;
  }
  for (;;) {
    const auto begin = block_.begin() + (from - blockStart_);
    const auto hit = std::search(begin, block_.end(), signature_.begin(), signature_.end());
    if (hit != block_.end()) return blockStart_ + (hit - block_.begin());
    if (blockEnd() >= source_.Size()) return std::nullopt;
    // The next block starts where a signature could begin that the last 3 bytes only started.
    from = blockEnd() - 3;
    if (!Load(from)) return std::nullopt;
  }
}

void FindPrefix(ByteSource& source, ArchiveDirectory& directory, int64_t endPosition) {
  const uint16_t declaredEntries = LoadLe16(directory.EndRecord.data() + 10);
  if (declaredEntries == 0 || directory.Entries.empty()) {
    directory.PrefixLength = endPosition;
    return;
  }
  const DirectoryEntry& first = directory.Entries.front();
  const uint64_t start = first.LocalHeaderOffset64();
  const int64_t size = source.Size();
  if (start >= static_cast<uint64_t>(size)) return;

  PositionKeeper keep(source);
  SignatureScanner scanner(source, LocalFileHeader::kSignature, kPrefixBlock);
  for (auto h = scanner.Next(static_cast<int64_t>(start)); h; h = scanner.Next(*h + 1)) {
    std::array<uint8_t, LocalFileHeader::kSize> raw{};
    if (*h + static_cast<int64_t>(raw.size()) > size || !ReadAt(source, *h, raw)) continue;
    const LocalFileHeader local = LocalFileHeader::Parse(raw);
    if (*h + static_cast<int64_t>(raw.size()) + local.FileNameLength > size) continue;
    bool same = local.VersionNeeded == first.VersionNeeded && local.CompressionMethod == first.CompressionMethod &&
                local.LastModFileTime == first.LastModFileTime && local.LastModFileDate == first.LastModFileDate &&
                local.CRC == first.CRC;
    // Zip64 writers put the marker into both local size fields even where the central record holds
    // the size itself, so sizes are compared by value.
    if (same) {
      const auto sizes = LocalSizes(source, *h, local);
      same = sizes && sizes->first == first.UncompressedSize64() && sizes->second == first.CompressedSize64();
    }
    if (*h == 0 || same) {
      directory.PrefixLength = *h;
      directory.PrefixShift = *h - static_cast<int64_t>(start);
      return;
    }
  }
}

// The amount added is the shift of entry 0's header, not its position: an archive whose entry 0
// is not stored first would otherwise have every offset raised although nothing stands in front.
// Offsets held as Zip64 values are moved by the same amount; their 32-bit marker stays intact.
void CorrectOffsets(ArchiveDirectory& directory) {
  if (directory.PrefixShift <= 0) return;
  const auto prefix = static_cast<uint32_t>(directory.PrefixLength);
  const auto firstWithData = std::find_if(directory.Entries.begin(), directory.Entries.end(),
                                          [](const DirectoryEntry& e) { return e.CompressedSize != 0; });
  if (firstWithData == directory.Entries.end() || firstWithData->LocalHeaderOffset >= prefix) return;
  const auto shift = static_cast<uint64_t>(directory.PrefixShift);
  for (DirectoryEntry& e : directory.Entries) {
    if ((e.ExternalFileAttributes & kDirectoryAttribute) != 0) continue;
    if (e.LocalHeaderOffset == kZip64Marker32)
      directory.ExtrasOf(e).Zip64LocalHeaderOffset += shift;
    else
      e.LocalHeaderOffset += static_cast<uint32_t>(shift);
  }
}

void RebuildFromLocalHeaders(ByteSource& source, ArchiveDirectory& directory, bool oemFileNames) {
  PositionKeeper keep(source);
  directory.ClearEntries();
  const int64_t size = source.Size();
  std::vector<uint8_t> name;

  SignatureScanner headers(source, LocalFileHeader::kSignature, kRebuildBlock);
  SignatureScanner descriptors(source, DataDescriptor::kSignature, kRebuildBlock);
  // Headers come in file order, so the first descriptor at or after one header stays the answer
  // for every later header up to it: many descriptor-flagged headers never rescan the file.
  std::optional<int64_t> descriptor;
  bool searched = false;

  const auto nextHeader = [&](int64_t from) -> std::optional<int64_t> {
    auto h = headers.Next(from);
    if (h && *h + static_cast<int64_t>(LocalFileHeader::kSize) > size) return std::nullopt;
    return h;
  };

  auto h = nextHeader(0);
  if (!h) throw ArchiveError(kNativeInvalidArchive);
  // The scan goes on behind an accepted header's name and extra field: a signature inside them
  // belongs to that header. Names then never overlap, so entries and names together grow at most
  // linearly with the file, where overlapping 64 KiB names made a small file cost gigabytes.
  int64_t resume = 0;
  for (; h; h = nextHeader(std::max(*h + 4, resume))) {
    std::array<uint8_t, LocalFileHeader::kSize> raw{};
    if (!ReadAt(source, *h, raw)) break;
    const LocalFileHeader local = LocalFileHeader::Parse(raw);
    if (static_cast<int64_t>(local.CompressedSize) >= size || local.ExtraFieldLength > 260) continue;
    resume = *h + static_cast<int64_t>(LocalFileHeader::kSize) + local.FileNameLength + local.ExtraFieldLength;

    DirectoryEntry e;
    e.Signature = local.Signature;
    e.VersionMadeBy = local.VersionNeeded;
    e.VersionNeeded = local.VersionNeeded;
    e.Flags = local.Flags;
    e.CompressionMethod = local.CompressionMethod;
    e.LastModFileTime = local.LastModFileTime;
    e.LastModFileDate = local.LastModFileDate;
    e.CRC = local.CRC;
    e.CompressedSize = local.CompressedSize;
    e.UncompressedSize = local.UncompressedSize;
    e.FileNameLength = local.FileNameLength;
    e.ExtraFieldLength = local.ExtraFieldLength;
    e.ExternalFileAttributes =
        (local.UncompressedSize != 0 || (local.Flags & kFlagDataDescriptor) != 0) ? kArchiveAttribute : kDirectoryAttribute;
    e.LocalHeaderOffset = static_cast<uint32_t>(*h);

    const int64_t nameStart = *h + static_cast<int64_t>(LocalFileHeader::kSize);
    name.resize(local.FileNameLength);
    bool nameRead = false;
    if (local.FileNameLength > 0 && nameStart + local.FileNameLength <= size) {
      source.Seek(nameStart);
      nameRead = source.Read(name) == name.size();
    }
    e.StoredName = nameRead ? ConvertName(name, oemFileNames, directory.Names) : directory.Names.Append({});

    if ((local.Flags & kFlagDataDescriptor) != 0) {
      if (!searched || (descriptor && *descriptor < *h)) {
        descriptor = descriptors.Next(*h);
        searched = true;
      }
      std::array<uint8_t, DataDescriptor::kSize> dd{};
      if (descriptor && *descriptor + static_cast<int64_t>(dd.size()) <= size && ReadAt(source, *descriptor, dd)) {
        e.CRC = LoadLe32(dd.data() + 4);
        e.CompressedSize = LoadLe32(dd.data() + 8);
        e.UncompressedSize = LoadLe32(dd.data() + 12);
      }
    }

    directory.Entries.push_back(e);
  }
  directory.DirectoryStart = size;
}

}  // namespace archive

// Extraction: ExtractByName/ExtractByIndex and DecodeEntry with its size and CRC-32 checks.
#include <array>
#include <limits>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/available_memory.h"
#include "archive/block_decoder.h"
#include "archive/entry_output.h"
#include "archive/pkware_crypt.h"
#include "archive/stream_decoder.h"
#include "archive/zip_records.h"

namespace archive {
namespace {

// Puts a setting back on every exit, normal or by exception.
class RestoreOnExit {
 public:
  // The value is saved at construction and written back by the destructor, so an exception thrown
  // inside the guarded scope still restores it.
  explicit RestoreOnExit(bool& setting) : setting_(setting), saved_(setting) {}
  ~RestoreOnExit() { setting_ = saved_; }
  RestoreOnExit(const RestoreOnExit&) = delete;
  RestoreOnExit& operator=(const RestoreOnExit&) = delete;

 private:
  bool& setting_;
  bool saved_;
};

// Values beyond the signed 64-bit range cannot describe real data; treat them as the largest.
int64_t ToSigned(uint64_t value) {
  // For example 2^63 becomes 2^63-1, so a seek or read length never turns negative.
  return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                             : static_cast<int64_t>(value);
}

}  // namespace

void ArchiveReader::ExtractByName(const std::string& entryName, ByteSink& stream) {
  EnsureOpen();
  if (pendingUpdates_ != 0) throw ArchiveError(kNativeUpdatePending, Name);
  // Progress is switched off before extracting by name, and it is not restored here.
  progressEnabled_ = false;
  ExtractByIndex(FindEntryToExtract(entryName).SearchState.Index, stream);
}

ArchiveItem ArchiveReader::FindEntryToExtract(const std::string& entryName) {
  // The lookup runs with Recurse off; the guard gives the caller's setting back even when the
  // not-found error below is thrown.
  RestoreOnExit restoreRecurse(Options.Recurse);
  Options.Recurse = false;
  ArchiveItem item;
  if (!FindFirstEntry(entryName, item, kAnyAttributes)) throw ArchiveError(kNativeEntryNotFound, {entryName}, Name);
  return item;
}

void ArchiveReader::ExtractByIndex(int32_t index, ByteSink& stream) {
  EnsureOpen();
  if (index < 0 || index >= directory_->Count()) throw ArchiveError(kNativeExtractIndex, Name);
  const DirectoryEntry& entry = directory_->EntryRef(index);
  stream_->Seek(ToSigned(entry.LocalHeaderOffset64()));
  const bool ok = DecodeEntry(entry, *stream_, stream);
  // A failed decode raises only if the user did not cancel, corrupted output is not wanted, and no
  // password prompt was refused.
  if (!ok && !cancel_ && !ExtractCorruptedFiles && !skipFile_) throw ArchiveError(kNativeEntryFailed, Name);
}

bool ArchiveReader::RequestPassword(const DirectoryEntry& entry) {
  std::string password;
  // Refusal, or no handler at all, returns false; an accepted password is kept in Password for the
  // entries that follow.
  if (!OnPassword || !OnPassword(std::string(entry.StoredName), password)) return false;
  Password = password;
  return true;
}

bool ArchiveReader::DecodeEntry(const DirectoryEntry& entry, ByteSource& source, ByteSink& stream) {
  const bool encrypted = (entry.Flags & kFlagEncrypted) != 0;
  // Reset for each entry, because a refused password or a cancel from the block decoder sets it.
  skipFile_ = false;

  std::array<uint8_t, LocalFileHeader::kSize> headerBytes;
  source.ReadExact(headerBytes);
  const LocalFileHeader local = LocalFileHeader::Parse(headerBytes);
  // The local header's own name and extra lengths are used here, since they may differ from the
  // central record's.
  source.Seek(source.Position() + local.FileNameLength + local.ExtraFieldLength);

  const uint64_t compressed = entry.CompressedSize64();
  const uint64_t uncompressed = entry.UncompressedSize64();
  // Entry data never runs into the central directory.
  int64_t toRead = ToSigned(compressed);
  const int64_t position = source.Position();
  const int64_t limit = directory_ ? directory_->DirectoryStart : source.Size();
  // Example: data at 1000, directory at 1500 and a claimed 800 bytes read only 500.
  if (toRead > limit - position) toRead = limit - position;

  EntryOutput out(stream, uncompressed);
  bool result = false;
  switch (entry.CompressionMethod) {
    case kMethodStored:
    case kMethodDeflated: {
      StreamDecodeParams params;
      params.Method = entry.CompressionMethod;
      params.CompressedSize = compressed;
      params.UncompressedSize = uncompressed;
      params.AvailableMemory = RecentAvailablePhysicalMemory();
      if (!inflater_) inflater_ = std::make_unique<InflateStream>();
      params.Inflater = inflater_.get();
      PkwareKeys keys("");
      result = true;
      if (encrypted) {
        // The encryption header counts against the compressed size, so data shorter than that
        // header fails before any password is tried.
        toRead -= static_cast<int64_t>(kPkwareHeaderSize);
        result = toRead >= 0 && ReadEncryptionHeader(entry, local.Flags, local.LastModFileTime, local.CRC, source, keys);
        params.Keys = &keys;
      }
      params.BytesToRead = toRead;
      if (result) result = DecodeStream(source, params, out);
      break;
    }
    case kMethodDeflate64:
      throw ArchiveError(kNativeDeflate64);
    default:
      // Other methods go to the block decoder only when the needed version is above 10; otherwise
      // the result stays false.
      if (entry.VersionNeeded > 10) {
        BlockDecodeParams params;
        params.BytesToRead = toRead;
        params.UncompressedSize = uncompressed;
        params.UncompressedIsZip64 = entry.UncompressedSize == kZip64Marker32;
        params.Encrypted = encrypted;
        params.AskPassword = [this, &entry] { return RequestPassword(entry); };
        params.Cancelled = &skipFile_;
        result = DecodeBlocks(source, params, out);
      }
      break;
  }
  // Producing fewer bytes than declared fails even when the decoder reported success.
  if (out.Produced() != uncompressed) result = false;
  if (!result) return false;
  // A skipped entry counts as done, and no CRC is checked for it.
  if (skipFile_) return true;
  return out.Crc() == entry.CRC;
}

bool ArchiveReader::ReadEncryptionHeader(const DirectoryEntry& entry, uint16_t localFlags, uint16_t localTime,
                                         uint32_t localCrc, ByteSource& source, PkwareKeys& keys) {
  std::array<uint8_t, kPkwareHeaderSize> header;
  if (source.Read(header) != header.size()) return false;
  const uint8_t check = PkwareCheckByte(localFlags, localTime, localCrc);
  // Each failed test asks for a new password; a refusal marks the entry as skipped, so
  // ExtractByIndex raises no error.
  while (!PkwareTestHeader(Password, header, check, keys)) {
    if (!RequestPassword(entry)) {
      skipFile_ = true;
      return false;
    }
  }
  return true;
}

}  // namespace archive

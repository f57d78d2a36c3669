// Fuzz target: opens arbitrary bytes as an archive and touches every field of every entry.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "archive/archive_reader.h"
#include "archive/byte_source.h"

namespace {

// Folds every field into one value so that nothing read can be optimised away unread.
uint64_t Touch(const archive::ArchiveDirectory& d) {
  uint64_t sum = static_cast<uint64_t>(d.PrefixLength) ^ static_cast<uint64_t>(d.DirectoryStart) ^ d.IsZip64;
  for (uint8_t b : d.EndRecord) sum += b;
  for (uint8_t b : d.Zip64Locator) sum += b;
  for (uint8_t b : d.Zip64EndRecord) sum += b;
  for (char c : d.GlobalComment) sum += static_cast<uint8_t>(c);
  for (int32_t i = 0; i < d.Count(); ++i) {
    const archive::DirectoryEntry e = d.Entry(i);
    sum += e.Signature + e.VersionMadeBy + e.VersionNeeded + e.Flags + e.CompressionMethod + e.LastModFileTime +
           e.LastModFileDate + e.CRC + e.CompressedSize + e.UncompressedSize + e.FileNameLength +
           e.ExtraFieldLength + e.FileCommentLength + e.DiskNumberStart + e.InternalFileAttributes +
           e.ExternalFileAttributes + e.LocalHeaderOffset + e.HasZip64 + e.Zip64UncompressedSize() +
           e.Zip64CompressedSize() + e.Zip64LocalHeaderOffset() + e.Zip64DiskNumberStart();
    for (char c : e.StoredName) sum += static_cast<uint8_t>(c);
    for (char c : e.Comment()) sum += static_cast<uint8_t>(c);
    for (const archive::ExtraField& x : e.ExtraFields()) {
      if (x.Data.size() != x.DataSize) __builtin_trap();
      sum += x.HeaderId;
      for (uint8_t b : x.Data) sum += b;
    }
    sum += d.Names.Slot(i).size();
  }
  if (d.Names.Count() != d.Count()) __builtin_trap();
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  archive::ArchiveReader reader;
  reader.Options.OEMFileNames = (size % 2) == 0;
  try {
    reader.OpenSource(std::make_unique<archive::MemorySource>(data, size));
  } catch (const std::exception&) {
    // Refusing damaged input is fine; the half-open state must still be safe to close.
  }
  if (const archive::ArchiveDirectory* d = reader.Directory()) {
    volatile uint64_t sink = Touch(*d);
    (void)sink;
    if (d->Count() > 0) {
      archive::ArchiveDirectory& mutableDirectory = *reader.Directory();
      (void)mutableDirectory.Names.Find(d->Entries.back().StoredName);
    }
  }
  reader.Close();
  return 0;
}

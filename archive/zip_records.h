// On-disk ZIP records the reader looks at, one struct each, parsed through LeReader.
#pragma once

#include <cstdint>
#include <span>

#include "archive/le_reader.h"

namespace archive {

// General purpose bit flag.
inline constexpr uint16_t kFlagEncrypted = 0x0001;       // traditional PKWARE encryption
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;  // CRC and sizes follow the data

// Compression methods the reader knows by number; every other one goes to the block decoder.
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kMethodDeflate64 = 9;

// Header id of the Zip64 extended information extra field.
inline constexpr uint16_t kZip64ExtraId = 0x0001;

// End of central directory record (22 bytes, followed by the archive comment).
struct EndRecord {
  static constexpr uint32_t kSignature = 0x06054b50;
  static constexpr size_t kSize = 22;

  uint32_t Signature = 0;
  uint16_t ThisDisk = 0;
  uint16_t DirectoryDisk = 0;
  uint16_t EntriesOnThisDisk = 0;  // not used
  uint16_t TotalEntries = 0;       // a claim: checked against the room the directory has
  uint32_t DirectorySize = 0;      // a claim: the directory is found by counting back by it
  uint32_t DirectoryOffset = 0;    // not used: wrong behind foreign data
  uint16_t CommentLength = 0;

  // Writers that need Zip64 put a marker into at least one of these fields; an end record
  // without any describes its archive completely by itself.
  bool HasZip64Markers() const {
    return ThisDisk == 0xFFFF || DirectoryDisk == 0xFFFF || EntriesOnThisDisk == 0xFFFF || TotalEntries == 0xFFFF ||
           DirectorySize == 0xFFFFFFFF || DirectoryOffset == 0xFFFFFFFF;
  }

  static EndRecord Parse(std::span<const uint8_t, kSize> bytes) {
    LeReader r(bytes);
    EndRecord e;
    e.Signature = r.U32();
    e.ThisDisk = r.U16();
    e.DirectoryDisk = r.U16();
    e.EntriesOnThisDisk = r.U16();
    e.TotalEntries = r.U16();
    e.DirectorySize = r.U32();
    e.DirectoryOffset = r.U32();
    e.CommentLength = r.U16();
    return e;
  }
};

// Zip64 end of central directory locator (20 bytes, directly in front of the end record).
struct Zip64Locator {
  static constexpr uint32_t kSignature = 0x07064b50;
  static constexpr size_t kSize = 20;

  uint32_t Signature = 0;
  uint32_t EndRecordDisk = 0;
  uint64_t EndRecordOffset = 0;  // a claim: may point anywhere, even past the file
  uint32_t TotalDisks = 0;

  static Zip64Locator Parse(std::span<const uint8_t, kSize> bytes) {
    LeReader r(bytes);
    Zip64Locator l;
    l.Signature = r.U32();
    l.EndRecordDisk = r.U32();
    l.EndRecordOffset = r.U64();
    l.TotalDisks = r.U32();
    return l;
  }
};

// Zip64 end of central directory record; read as exactly 56 bytes (no extensible data sector).
struct Zip64EndRecord {
  static constexpr uint32_t kSignature = 0x06064b50;
  static constexpr size_t kSize = 56;

  uint32_t Signature = 0;
  uint64_t RecordSize = 0;
  uint16_t VersionMadeBy = 0;
  uint16_t VersionNeeded = 0;
  uint32_t ThisDisk = 0;
  uint32_t DirectoryDisk = 0;
  uint64_t EntriesOnThisDisk = 0;
  uint64_t TotalEntries = 0;   // a claim; only the low 32 bits are used
  uint64_t DirectorySize = 0;  // a claim
  uint64_t DirectoryOffset = 0;

  static Zip64EndRecord Parse(std::span<const uint8_t, kSize> bytes) {
    LeReader r(bytes);
    Zip64EndRecord z;
    z.Signature = r.U32();
    z.RecordSize = r.U64();
    z.VersionMadeBy = r.U16();
    z.VersionNeeded = r.U16();
    z.ThisDisk = r.U32();
    z.DirectoryDisk = r.U32();
    z.EntriesOnThisDisk = r.U64();
    z.TotalEntries = r.U64();
    z.DirectorySize = r.U64();
    z.DirectoryOffset = r.U64();
    return z;
  }
};

// Local file header (30 bytes, followed by the name and the extra field).
struct LocalFileHeader {
  static constexpr uint32_t kSignature = 0x04034b50;
  static constexpr size_t kSize = 30;

  uint32_t Signature = 0;
  uint16_t VersionNeeded = 0;
  uint16_t Flags = 0;
  uint16_t CompressionMethod = 0;
  uint16_t LastModFileTime = 0;
  uint16_t LastModFileDate = 0;
  uint32_t CRC = 0;               // zero when a data descriptor follows the data
  uint32_t CompressedSize = 0;    // a claim, as above
  uint32_t UncompressedSize = 0;  // a claim, as above
  uint16_t FileNameLength = 0;
  uint16_t ExtraFieldLength = 0;

  static LocalFileHeader Parse(std::span<const uint8_t, kSize> bytes) {
    LeReader r(bytes);
    LocalFileHeader h;
    h.Signature = r.U32();
    h.VersionNeeded = r.U16();
    h.Flags = r.U16();
    h.CompressionMethod = r.U16();
    h.LastModFileTime = r.U16();
    h.LastModFileDate = r.U16();
    h.CRC = r.U32();
    h.CompressedSize = r.U32();
    h.UncompressedSize = r.U32();
    h.FileNameLength = r.U16();
    h.ExtraFieldLength = r.U16();
    return h;
  }
};

// Data descriptor after an entry's data (signature form: 16 bytes).
struct DataDescriptor {
  static constexpr uint32_t kSignature = 0x08074b50;
  static constexpr size_t kSize = 16;
};

}  // namespace archive

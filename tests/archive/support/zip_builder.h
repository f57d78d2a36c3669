// Test support: writes crafted ZIP archives byte by byte, well-formed or deliberately damaged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive::test {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& text);
uint32_t Crc32(const Bytes& data);
// Raw deflate (no zlib header), the form ZIP method 8 stores.
Bytes RawDeflate(const Bytes& data);
// Zip64 extended information extra sub-record (header 0x0001) holding the given 64-bit values in
// order, then an optional 32-bit disk number.
Bytes Zip64Extra(const std::vector<uint64_t>& values, std::optional<uint32_t> disk = std::nullopt);
// One extra sub-record: header id, declared size (defaults to data.size()), data.
Bytes ExtraRecord(uint16_t headerId, const Bytes& data, std::optional<uint16_t> declaredSize = std::nullopt);
// A 22-byte end of central directory record with the given fields (used to plant fake ones).
Bytes EndRecordBytes(uint16_t entries, uint32_t directorySize, uint32_t directoryOffset, uint16_t commentLength,
                     uint16_t thisDisk = 0);
// A 56-byte Zip64 end of central directory record.
Bytes Zip64EndRecordBytes(uint64_t entries, uint64_t directorySize, uint64_t directoryOffset);

// One entry. Defaults make a well-formed stored entry; every stored value can be overridden.
struct ZipEntry {
  std::string name;      // raw bytes as stored (may hold CP866 or zero bytes)
  Bytes content;         // uncompressed content; CRC and sizes are computed from it
  uint16_t method = 0;   // 0 stored, 8 deflated by the builder; any other value stores `content` as is
  std::optional<Bytes> rawData;  // stored data bytes instead of the builder's own (encrypted, corrupt, ...)
  uint16_t flags = 0;
  uint16_t versionMadeBy = 20;
  uint16_t versionNeeded = 20;
  uint16_t modTime = 0x6000;
  uint16_t modDate = 0x5921;
  uint32_t externalAttributes = 0x20;
  uint16_t internalAttributes = 0;
  uint16_t diskNumberStart = 0;
  std::string comment;
  Bytes localExtra;
  Bytes centralExtra;

  // Overrides of the values written, in both headers unless a local-only one is set.
  std::optional<uint32_t> crc;
  std::optional<uint32_t> compressedSize;
  std::optional<uint32_t> uncompressedSize;
  std::optional<uint32_t> localCrc;
  std::optional<uint32_t> localCompressedSize;
  std::optional<uint32_t> localUncompressedSize;
  std::optional<uint16_t> centralNameLength;  // declared name length in the central record
  std::optional<uint16_t> centralExtraLength; // declared extra length in the central record
  std::optional<uint32_t> localHeaderOffset;  // central record's offset instead of the real one

  // Data descriptor after the data: sets flag bit 3 and writes zero CRC and sizes in the local
  // header (unless overridden); the descriptor holds the real values.
  bool dataDescriptor = false;
  bool descriptorSignature = true;

  bool writeLocal = true;    // false: central record only (its offset then points nowhere useful)
  bool writeCentral = true;  // false: local header and data only
};

// Where things ended up in the last built archive (file positions, prefix included).
struct ZipLayout {
  std::vector<int64_t> localHeaders;  // per entry, -1 when not written
  int64_t directoryStart = 0;
  int64_t zip64EndRecord = -1;
  int64_t zip64Locator = -1;
  int64_t endRecord = 0;
  int64_t fileSize = 0;
};

class ZipBuilder {
 public:
  // Adds an entry and returns it for further changes (the reference is valid until the next Add).
  ZipEntry& Add(const std::string& name, const std::string& content = {}, uint16_t method = 0);
  ZipEntry& Add(ZipEntry entry);
  ZipEntry& Folder(const std::string& name);  // "name/" with the directory attribute, no data
  ZipEntry& Entry(size_t index) { return entries_.at(index); }  // stays valid only until the next Add

  Bytes prefix;              // foreign bytes in front of the archive
  bool offsetsFromFileStart = false;  // central offsets count from the file's start, not the archive's
  Bytes comment;             // archive comment bytes
  std::optional<uint16_t> commentLength;  // declared comment length instead of comment.size()
  Bytes trailing;            // bytes after the comment
  Bytes beforeEnd;           // bytes between the central directory and the (Zip64) end records
  std::optional<uint16_t> endEntries;      // end record's total entries (and entries on this disk)
  std::optional<uint32_t> endDirectorySize;
  std::optional<uint32_t> endDirectoryOffset;
  uint16_t endThisDisk = 0;
  bool writeEndRecord = true;
  std::vector<size_t> centralOrder;  // entry indexes in central-directory order (default: as added)

  // Zip64 end record and locator in front of the end record.
  bool zip64 = false;
  std::optional<uint64_t> zip64Entries;
  std::optional<uint64_t> zip64DirectorySize;
  std::optional<uint64_t> zip64LocatorOffset;  // where the locator says the Zip64 end record is
  uint32_t zip64TotalDisks = 1;
  bool writeZip64EndRecord = true;             // false: locator only

  Bytes Build();
  const ZipLayout& Layout() const { return layout_; }

 private:
  std::vector<ZipEntry> entries_;
  ZipLayout layout_;
};

}  // namespace archive::test

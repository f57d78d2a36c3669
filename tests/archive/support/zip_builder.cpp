// Test support: the crafted-archive writer.
#include "zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace archive::test {
namespace {

// ZIP fields are little-endian, so the low byte goes first. Only the low 16 bits of v are written.
void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put64(Bytes& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void Append(Bytes& out, const std::string& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

uint32_t Crc32(const Bytes& data) {
  // crc32(0, nullptr, 0) gives zlib's starting CRC value, which is then run over the data.
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
}

Bytes RawDeflate(const Bytes& data) {
  z_stream zs{};
  // Window bits of -15 select raw deflate, with no zlib header or checksum.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // The output buffer is deflateBound plus some spare bytes, so one Z_FINISH call is expected to
  // finish the stream.
  Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  // deflateEnd runs before the result check, so the stream is released on the throwing path as
  // well.
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(zs.total_out);
  return out;
}

// Each value takes 8 bytes in the order given, and the optional disk adds 4. For example, two
// values make 16 data bytes, or a 20-byte record with its header.
Bytes Zip64Extra(const std::vector<uint64_t>& values, std::optional<uint32_t> disk) {
  Bytes data;
  for (uint64_t v : values) Put64(data, v);
  if (disk) Put32(data, *disk);
  return ExtraRecord(0x0001, data);
}

Bytes ExtraRecord(uint16_t headerId, const Bytes& data, std::optional<uint16_t> declaredSize) {
  Bytes out;
  Put16(out, headerId);
  // A declaredSize that differs from data.size() plants an extra record whose length field
  // disagrees with its contents.
  Put16(out, declaredSize.value_or(static_cast<uint16_t>(data.size())));
  Append(out, data);
  return out;
}

Bytes EndRecordBytes(uint16_t entries, uint32_t directorySize, uint32_t directoryOffset, uint16_t commentLength,
                     uint16_t thisDisk) {
  Bytes out;
  Put32(out, 0x06054b50);
  // Both disk-number fields get thisDisk, and the two entry counts below both get entries.
  // Together with the signature that makes 22 bytes.
  Put16(out, thisDisk);
  Put16(out, thisDisk);
  Put16(out, entries);
  Put16(out, entries);
  Put32(out, directorySize);
  Put32(out, directoryOffset);
  Put16(out, commentLength);
  return out;
}

Bytes Zip64EndRecordBytes(uint64_t entries, uint64_t directorySize, uint64_t directoryOffset) {
  Bytes out;
  Put32(out, 0x06064b50);
  // 44 is the 56-byte record minus the 4-byte signature and this 8-byte size field.
  Put64(out, 44);  // size of the rest of the record
  Put16(out, 45);
  Put16(out, 45);
  Put32(out, 0);
  Put32(out, 0);
  Put64(out, entries);
  Put64(out, entries);
  Put64(out, directorySize);
  Put64(out, directoryOffset);
  return out;
}

ZipEntry& ZipBuilder::Add(const std::string& name, const std::string& content, uint16_t method) {
  ZipEntry e;
  e.name = name;
  e.content = ToBytes(content);
  e.method = method;
  return Add(std::move(e));
}

ZipEntry& ZipBuilder::Add(ZipEntry entry) {
  // push_back may reallocate entries_, which is why the returned reference lasts only until the
  // next Add.
  entries_.push_back(std::move(entry));
  return entries_.back();
}

ZipEntry& ZipBuilder::Folder(const std::string& name) {
  // A trailing "/" is added unless the name is empty or already ends with one.
  ZipEntry& e = Add(name.empty() || name.back() == '/' ? name : name + "/");
  e.externalAttributes = 0x10;
  e.versionNeeded = 10;
  return e;
}

Bytes ZipBuilder::Build() {
  layout_ = ZipLayout{};
  Bytes out = prefix;
  // Recorded offsets normally count from the end of prefix, the archive's own start. With
  // offsetsFromFileStart they count from the file's start instead.
  const int64_t base = offsetsFromFileStart ? 0 : static_cast<int64_t>(prefix.size());

  struct Written {
    uint32_t crc, csize, usize, offset;
  };
  std::vector<Written> written;

  for (const ZipEntry& e : entries_) {
    // rawData wins over everything. Otherwise method 8 is deflated here and any other method
    // stores the content unchanged. The CRC below is still computed from content unless
    // overridden.
    Bytes data = e.rawData ? *e.rawData : (e.method == 8 ? RawDeflate(e.content) : e.content);
    const uint32_t crc = e.crc.value_or(Crc32(e.content));
    const uint32_t csize = e.compressedSize.value_or(static_cast<uint32_t>(data.size()));
    const uint32_t usize = e.uncompressedSize.value_or(static_cast<uint32_t>(e.content.size()));
    const uint16_t flags = static_cast<uint16_t>(e.flags | (e.dataDescriptor ? 0x0008 : 0));
    const auto pos = static_cast<int64_t>(out.size());
    // Every entry gets a written record, even when its local header is skipped. This keeps written
    // indexed like entries_, so the central pass can look entries up by index.
    written.push_back({crc, csize, usize, static_cast<uint32_t>(pos - base)});
    if (!e.writeLocal) {
      layout_.localHeaders.push_back(-1);
      continue;
    }
    layout_.localHeaders.push_back(pos);
    Put32(out, 0x04034b50);
    Put16(out, e.versionNeeded);
    Put16(out, flags);
    Put16(out, e.method);
    Put16(out, e.modTime);
    Put16(out, e.modDate);
    // With a data descriptor, the local header carries zeros unless a local override is set. The
    // real values go into the descriptor after the data.
    Put32(out, e.localCrc.value_or(e.dataDescriptor ? 0 : crc));
    Put32(out, e.localCompressedSize.value_or(e.dataDescriptor ? 0 : csize));
    Put32(out, e.localUncompressedSize.value_or(e.dataDescriptor ? 0 : usize));
    Put16(out, static_cast<uint32_t>(e.name.size()));
    Put16(out, static_cast<uint32_t>(e.localExtra.size()));
    Append(out, e.name);
    Append(out, e.localExtra);
    Append(out, data);
    if (e.dataDescriptor) {
      if (e.descriptorSignature) Put32(out, 0x08074b50);
      Put32(out, crc);
      Put32(out, csize);
      Put32(out, usize);
    }
  }

  layout_.directoryStart = static_cast<int64_t>(out.size());
  uint16_t centralCount = 0;
  // centralOrder can reorder, repeat or leave out entries. at() throws on an index outside
  // entries_.
  std::vector<size_t> order = centralOrder;
  if (order.empty())
    for (size_t i = 0; i < entries_.size(); ++i) order.push_back(i);
  for (size_t i : order) {
    const ZipEntry& e = entries_.at(i);
    if (!e.writeCentral) continue;
    // Only central records actually written are counted. The end records use this count unless it
    // is overridden.
    ++centralCount;
    const Written& w = written[i];
    Put32(out, 0x02014b50);
    Put16(out, e.versionMadeBy);
    Put16(out, e.versionNeeded);
    Put16(out, static_cast<uint16_t>(e.flags | (e.dataDescriptor ? 0x0008 : 0)));
    Put16(out, e.method);
    Put16(out, e.modTime);
    Put16(out, e.modDate);
    Put32(out, w.crc);
    Put32(out, w.csize);
    Put32(out, w.usize);
    Put16(out, e.centralNameLength.value_or(static_cast<uint16_t>(e.name.size())));
    Put16(out, e.centralExtraLength.value_or(static_cast<uint16_t>(e.centralExtra.size())));
    Put16(out, static_cast<uint32_t>(e.comment.size()));
    Put16(out, e.diskNumberStart);
    Put16(out, e.internalAttributes);
    Put32(out, e.externalAttributes);
    Put32(out, e.localHeaderOffset.value_or(w.offset));
    Append(out, e.name);
    Append(out, e.centralExtra);
    Append(out, e.comment);
  }
  // The size covers only the central records. beforeEnd is appended afterwards, so it is not
  // counted.
  const auto directorySize = static_cast<uint64_t>(static_cast<int64_t>(out.size()) - layout_.directoryStart);
  const auto directoryOffset = static_cast<uint64_t>(layout_.directoryStart - base);

  Append(out, beforeEnd);
  if (zip64) {
    // The Zip64 record's position is recorded even when writeZip64EndRecord is false. The locator
    // then points to where the record would have started.
    layout_.zip64EndRecord = static_cast<int64_t>(out.size());
    if (writeZip64EndRecord)
      Append(out, Zip64EndRecordBytes(zip64Entries.value_or(centralCount), zip64DirectorySize.value_or(directorySize),
                                      directoryOffset));
    layout_.zip64Locator = static_cast<int64_t>(out.size());
    Put32(out, 0x07064b50);
    Put32(out, 0);
    Put64(out, zip64LocatorOffset.value_or(static_cast<uint64_t>(layout_.zip64EndRecord - base)));
    Put32(out, zip64TotalDisks);
  }

  layout_.endRecord = static_cast<int64_t>(out.size());
  // With writeEndRecord false, the end record and the comment are both left out, but the trailing
  // bytes are still appended.
  if (writeEndRecord) {
    Append(out, EndRecordBytes(endEntries.value_or(centralCount),
                               endDirectorySize.value_or(static_cast<uint32_t>(directorySize)),
                               endDirectoryOffset.value_or(static_cast<uint32_t>(directoryOffset)),
                               commentLength.value_or(static_cast<uint16_t>(comment.size())), endThisDisk));
    Append(out, comment);
  }
  Append(out, trailing);
  layout_.fileSize = static_cast<int64_t>(out.size());
  return out;
}

}  // namespace archive::test

// The benchmarks' ZIP writer: one deflate stream reused for every entry.
#include "bench/support/zip_writer.h"

#include <stdexcept>

#include "bench/support/le_bytes.h"

namespace bench {

// windowBits -15 makes deflate write raw data with no zlib header or trailer, as a ZIP entry
// stores it; level 6 and memLevel 8 are zlib's usual defaults.
ZipWriter::ZipWriter() {
  if (deflateInit2(&z_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
}

ZipWriter::~ZipWriter() { deflateEnd(&z_); }

std::vector<uint8_t> ZipWriter::Deflate(const std::vector<uint8_t>& content) {
  // Resetting rather than re-initialising lets every entry reuse the stream's allocated state.
  // Reset also zeroes total_out, so the resize below counts only this entry's bytes.
  deflateReset(&z_);
  // deflateBound is the worst case for the whole input in one call, so a single Z_FINISH call can
  // always reach Z_STREAM_END.
  std::vector<uint8_t> packed(deflateBound(&z_, static_cast<uLong>(content.size())) + 16);
  z_.next_in = const_cast<Bytef*>(content.data());
  z_.avail_in = static_cast<uInt>(content.size());
  z_.next_out = packed.data();
  z_.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&z_, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
  packed.resize(z_.total_out);
  return packed;
}

void ZipWriter::Add(const std::string& name, const std::vector<uint8_t>& content) {
  const auto crc = static_cast<uint32_t>(crc32_z(0, content.data(), content.size()));
  AddDeflated(name, Deflate(content), crc, content.size());
}

void ZipWriter::AddDeflated(const std::string& name, const std::vector<uint8_t>& packed, uint32_t crc, size_t size) {
  // This is where the local header starts. The central record stores it so that readers can find
  // the entry.
  const auto offset = static_cast<uint32_t>(out_.size());
  // Local headers and data go to out_, while central records collect in central_. Finish joins the
  // two.
  Header(out_, 0x04034b50, name, crc, packed.size(), size, false, 0);
  out_.insert(out_.end(), packed.begin(), packed.end());
  Header(central_, 0x02014b50, name, crc, packed.size(), size, true, offset);
  ++count_;
}

std::vector<uint8_t> ZipWriter::Finish() {
  const auto directoryOffset = static_cast<uint32_t>(out_.size());
  out_.insert(out_.end(), central_.begin(), central_.end());
  // The end record counts entries in 16 bits. For example, with 70000 entries it holds 0xFFFF, and
  // the real count goes into the Zip64 record written here.
  if (count_ > 0xFFFF) {
    // More entries than the end record can count: Zip64 end record and locator in front of it.
    const auto zip64End = static_cast<uint32_t>(out_.size());
    Put32(out_, 0x06064b50);
    // This is the size of the Zip64 end record that follows this field: 44 bytes, with no
    // extensible data. Both version fields are 45.
    Put64(out_, 44);
    Put16(out_, 45);
    Put16(out_, 45);
    Put32(out_, 0);
    Put32(out_, 0);
    Put64(out_, count_);
    Put64(out_, count_);
    Put64(out_, central_.size());
    Put64(out_, directoryOffset);
    // The locator gives disk 0, the Zip64 end record's offset, and one disk in total.
    Put32(out_, 0x07064b50);
    Put32(out_, 0);
    Put64(out_, zip64End);
    Put32(out_, 1);
  }
  Put32(out_, 0x06054b50);
  Put16(out_, 0);
  Put16(out_, 0);
  Put16(out_, count_ > 0xFFFF ? 0xFFFF : count_);
  Put16(out_, count_ > 0xFFFF ? 0xFFFF : count_);
  Put32(out_, static_cast<uint32_t>(central_.size()));
  Put32(out_, directoryOffset);
  Put16(out_, 0);
  // The archive moves out, so the writer cannot be used again.
  return std::move(out_);
}

void ZipWriter::Header(std::vector<uint8_t>& out, uint32_t signature, const std::string& name, uint32_t crc,
                       size_t packed, size_t size, bool central, uint32_t offset) {
  Put32(out, signature);
  // Only the central record has a "version made by" field. Next come version 20 needed, flags 0
  // and method 8 (deflate).
  if (central) Put16(out, 20);  // version made by: MS-DOS
  Put16(out, 20);
  Put16(out, 0);
  Put16(out, 8);
  Put16(out, 0x6000);  // 12:00
  Put16(out, 0x5921);  // 2024-09-01
  Put32(out, crc);
  Put32(out, static_cast<uint32_t>(packed));
  Put32(out, static_cast<uint32_t>(size));
  Put16(out, static_cast<uint32_t>(name.size()));
  Put16(out, 0);
  if (central) {
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    // 0x20 is the MS-DOS archive attribute. It is followed by the offset of the local header.
    Put32(out, 0x20);
    Put32(out, offset);
  }
  out.insert(out.end(), name.begin(), name.end());
}

}  // namespace bench

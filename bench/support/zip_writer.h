// A minimal ZIP writer for the benchmarks' archives: deflated entries, the central directory and
// the end record, with the Zip64 records when the entry count needs them.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Raw deflate data (no zlib header), as a ZIP entry stores it.
  [[nodiscard]] std::vector<uint8_t> Deflate(const std::vector<uint8_t>& content);
  // Deflates content and adds it under name (stored as given: CP866 bytes for Russian names).
  void Add(const std::string& name, const std::vector<uint8_t>& content);
  // Adds data deflated beforehand, with the CRC-32 and size of what it decodes to.
  void AddDeflated(const std::string& name, const std::vector<uint8_t>& packed, uint32_t crc, size_t size);
  // The whole archive; the writer is spent afterwards.
  [[nodiscard]] std::vector<uint8_t> Finish();

 private:
  static void Header(std::vector<uint8_t>& out, uint32_t signature, const std::string& name, uint32_t crc,
                     size_t packed, size_t size, bool central, uint32_t offset);

  z_stream z_{};
  std::vector<uint8_t> out_;
  std::vector<uint8_t> central_;
  uint32_t count_ = 0;
};

}  // namespace bench

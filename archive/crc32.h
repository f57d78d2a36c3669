// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320): zlib's fast routine for entry data,
// the single-byte step for the key schedule of traditional PKWARE encryption.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <zlib.h>

namespace archive {

inline constexpr std::array<uint32_t, 256> kCrc32Table = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

// One step on the raw (uncomplemented) register, as the PKWARE key schedule uses it.
[[nodiscard]] inline constexpr uint32_t Crc32Step(uint32_t reg, uint8_t byte) {
  return kCrc32Table[(reg ^ byte) & 0xFF] ^ (reg >> 8);
}

// Running CRC-32 of a byte sequence fed in pieces; Value() is the finished checksum.
class Crc32 {
 public:
  void Update(std::span<const uint8_t> bytes) {
    value_ = static_cast<uint32_t>(crc32_z(value_, bytes.data(), bytes.size()));
  }
  [[nodiscard]] uint32_t Value() const { return value_; }

 private:
  uLong value_ = 0;
};

}  // namespace archive

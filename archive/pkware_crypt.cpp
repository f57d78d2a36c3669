// Traditional PKWARE encryption as the ZIP application note defines it.
#include "archive/pkware_crypt.h"

#include <array>
#include <cstring>

#include "archive/crc32.h"
#include "archive/zip_records.h"

namespace archive {

PkwareKeys::PkwareKeys(std::string_view password) {
  // Every password byte passes through Update, so the three keys start from the constants in the
  // class and end up depending on the whole password in order.
  for (char c : password) Update(static_cast<uint8_t>(c));
}

uint8_t PkwareKeys::StreamByte() const {
  // Bit 1 is forced on and only the low 16 bits of key2 are kept; bits 8..15 of temp * (temp ^ 1)
  // become the keystream byte.
  const uint32_t temp = (key2_ | 2) & 0xFFFF;
  return static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
}

void PkwareKeys::Update(uint8_t plain) {
  key0_ = Crc32Step(key0_, plain);
  key1_ = (key1_ + (key0_ & 0xFF)) * 134775813u + 1;
  key2_ = Crc32Step(key2_, static_cast<uint8_t>(key1_ >> 24));
}

void PkwareKeys::Decrypt(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(b ^ StreamByte());
    // The keys advance with the recovered plain byte, never the cipher byte.
    Update(b);
  }
}

void PkwareKeys::Encrypt(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) {
    // The plain byte is saved first so that Encrypt updates with the same byte Decrypt recovers,
    // keeping both sides in step.
    const uint8_t plain = b;
    b = static_cast<uint8_t>(b ^ StreamByte());
    Update(plain);
  }
}

uint8_t PkwareCheckByte(uint16_t localFlags, uint16_t localTime, uint32_t localCrc) {
  return (localFlags & kFlagDataDescriptor) != 0 ? static_cast<uint8_t>(localTime >> 8) : static_cast<uint8_t>(localCrc >> 24);
}

bool PkwareTestHeader(std::string_view password, std::span<const uint8_t, kPkwareHeaderSize> header,
                      uint8_t checkByte, PkwareKeys& keys) {
  // A separate trial keeps the caller's keys unchanged when the check fails.
  PkwareKeys trial(password);
  std::array<uint8_t, kPkwareHeaderSize> plain;
  std::memcpy(plain.data(), header.data(), plain.size());
  trial.Decrypt(plain);
  if (plain[kPkwareHeaderSize - 1] != checkByte) return false;
  keys = trial;
  return true;
}

}  // namespace archive

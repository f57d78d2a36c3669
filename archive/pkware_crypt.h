// Traditional PKWARE encryption (ZipCrypto): key schedule, header check and decryption.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace archive {

inline constexpr size_t kPkwareHeaderSize = 12;

class PkwareKeys {
 public:
  explicit PkwareKeys(std::string_view password);

  void Decrypt(std::span<uint8_t> bytes);
  void Encrypt(std::span<uint8_t> bytes);  // used to build test archives

 private:
  uint8_t StreamByte() const;
  void Update(uint8_t plain);

  uint32_t key0_ = 0x12345678;
  uint32_t key1_ = 0x23456789;
  uint32_t key2_ = 0x34567890;
};

// The byte the header's last decrypted byte must equal: the high byte of the local header's
// modification time when the entry has a data descriptor (flag bit 3), else of its CRC-32.
[[nodiscard]] uint8_t PkwareCheckByte(uint16_t localFlags, uint16_t localTime, uint32_t localCrc);

// Decrypts a copy of the 12-byte header with password. On success keys holds the state for the
// data that follows and the result is true.
[[nodiscard]] bool PkwareTestHeader(std::string_view password, std::span<const uint8_t, kPkwareHeaderSize> header,
                                    uint8_t checkByte, PkwareKeys& keys);

}  // namespace archive

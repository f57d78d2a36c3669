// OEM-to-ANSI conversion of stored entry names: CP866 (DOS Russian) to Windows-1251.
#pragma once

#include <array>
#include <cstdint>

namespace archive {

// The Windows-1251 byte for each CP866 byte. Bytes below 0x80 are the same in both.
const std::array<uint8_t, 256>& OemToAnsiTable();
inline uint8_t OemToAnsiChar(uint8_t oem) { return OemToAnsiTable()[oem]; }

}  // namespace archive

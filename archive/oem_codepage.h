// OEM-to-ANSI conversion of stored entry names: CP866 (DOS Russian) to Windows-1251.
#pragma once

#include <cstdint>
#include <string>

namespace archive {

// The Windows-1251 byte for one CP866 byte. Bytes below 0x80 are the same in both.
uint8_t OemToAnsiChar(uint8_t oem);
// Converts every byte of text; zero bytes stay zero.
std::string OemToAnsi(const std::string& text);

}  // namespace archive

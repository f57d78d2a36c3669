// The character ROM tables as compiled from the glyph files under data/rom/ (generated at build
// time by tools/char_rom_compiler.cpp); read through CharRom.
#pragma once

#include <array>
#include <cstdint>

namespace display::detail {

struct RomTable {
  std::array<char32_t, 256> unicode{};                // 0: the table gives no character
  std::array<uint8_t, 256> height{};                  // 0: not drawn; else 8 or 11 rows
  std::array<std::array<uint8_t, 11>, 256> rows{};    // bits 4-0, bit 4 the left column
};

extern const RomTable kRomA00;
extern const RomTable kRomA02;
extern const RomTable kRomCyrillic;

}  // namespace display::detail

// CP866 -> Windows-1251, independent of the machine's locale.
#include "archive/oem_codepage.h"

#include <array>

namespace archive {
namespace {

// CP866 0x80..0xFF. The Cyrillic letters, Ё/ё, the Ukrainian and Belarusian letters, the degree
// sign, the middle dot, "№", "¤" and the no-break space have Windows-1251 places. The rest has
// none, so it falls back the way a best-fit conversion would, to a look-alike ASCII character:
// vertical box lines to "|", horizontal ones to "-", corners, tees and crossings to "+", shades,
// blocks and the black square to "#", the bullet operator to the middle dot and the square root to "v".
constexpr std::array<uint8_t, 128> kCp866ToCp1251 = {
    // 0x80: А..П
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    // 0x90: Р..Я
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    // 0xA0: а..п
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    // 0xB0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    '#', '#', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',
    // 0xC0: └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '-', '+', '+',
    // 0xD0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',
    // 0xE0: р..я
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ NBSP
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0xB7, 0xB7, 'v', 0xB9, 0xA4, '#', 0xA0,
};

}  // namespace

const std::array<uint8_t, 256>& OemToAnsiTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 0x80; ++c) t[c] = static_cast<uint8_t>(c);
    for (int c = 0x80; c < 0x100; ++c) t[c] = kCp866ToCp1251[c - 0x80];
    return t;
  }();
  return table;
}

}  // namespace archive

// The glass as characters, for front-ends that show it as text (the terminal, screen readers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/char_rom.h"
#include "display/display_frame.h"

namespace display {

inline constexpr char32_t kCgramCell = U'\u2592';    // a medium shade: a user-defined character
inline constexpr char32_t kUnknownCell = U'\u2591';  // a light shade: the ROM table names no character
inline constexpr char32_t kBoxCell = U'\u2588';      // a full block: every dot dark

// One row of the glass, a character per cell: through the ROM, kCgramCell and kUnknownCell where
// it has no letter, blanks while the row's display is off; kBoxCell in each cell whose entry in
// `boxes` (row-major, empty: none) is not 0.
[[nodiscard]] std::u32string GlassRowText(const DisplayFrame& frame, const CharRom& rom, int row,
                                          const std::vector<uint8_t>& boxes = {});

}  // namespace display

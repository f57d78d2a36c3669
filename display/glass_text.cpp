// The glass as characters.
#include "display/glass_text.h"

namespace display {

// A box wins over the display state, so it shows even while the row's display is off; the size
// check lets a short or empty `boxes` mark nothing past its end.
std::u32string GlassRowText(const DisplayFrame& frame, const CharRom& rom, int row, const std::vector<uint8_t>& boxes) {
  const bool on = frame.ControllerOf(row).displayOn;
  std::u32string text;
  text.reserve(static_cast<size_t>(frame.columns));
  for (int column = 0; column < frame.columns; ++column) {
    const size_t cell = static_cast<size_t>(row) * static_cast<size_t>(frame.columns) + static_cast<size_t>(column);
    char32_t shown = U' ';
    if (cell < boxes.size() && boxes[cell]) {
      shown = kBoxCell;
    } else if (on) {
      const uint8_t code = frame.Code(row, column);
      // Codes below 0x10 name CGRAM patterns, which have no fixed letter; any other code the ROM
      // cannot name becomes kUnknownCell.
      shown = code < 0x10 ? kCgramCell : rom.ToUnicode(code).value_or(kUnknownCell);
    }
    text += shown;
  }
  return text;
}

}  // namespace display

// What the glass shows at one moment: the visible cells and the controller state that decides how
// they look. Front-ends (the terminal frame, the PNG, the window) draw this and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace display {

struct DisplayFrame {
  int columns = 16;
  int rows = 2;
  // Row-major character codes of the visible cells, columns * rows of them, after the display
  // shift; rows of a second controller (40x4 modules) follow those of the first. A row that the
  // controller's line mode does not drive (the second line in 1-line mode) holds spaces.
  std::vector<uint8_t> codes;
  bool displayOn = false;
  // Function set F: 5x10 dots (only in 1-line mode); otherwise 5x8.
  bool fiveByTen = false;
  // The cell the address counter points at, when that cell is on the glass; -1 otherwise.
  int cursorRow = -1;
  int cursorColumn = -1;
  bool cursorOn = false;  // underline cursor (display on/off control C)
  bool blinkOn = false;   // blinking block (display on/off control B); the phase is the drawer's
  // CGRAM as the controller holds it, 64 bytes: 8 bytes per character for 5x8 (codes 0-7,
  // mirrored at 8-15: code bits 2-0 pick the pattern); for 5x10, 16 bytes per character of which
  // 11 are used, code bits 2-1 picking one of 4 (bits 3 and 0 ignored). Bits 4-0 of each byte are
  // the dots, bit 4 the left column. A second controller's CGRAM follows at 64.
  std::vector<uint8_t> cgram;

  // Field by field: equal frames hold the same controller state, whether the glass shows it or not.
  friend bool operator==(const DisplayFrame&, const DisplayFrame&) = default;

  // The code shown at a visible cell.
  [[nodiscard]] uint8_t Code(int row, int column) const {
    return codes[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
  }
};

}  // namespace display

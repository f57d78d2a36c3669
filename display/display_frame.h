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
  // shift; rows of a second controller (40x4 modules) follow those of the first. A cell that no
  // controller drives (the second line in 1-line mode, past a line's 40 characters, the rows of a
  // second controller that is not wired) holds a space.
  std::vector<uint8_t> codes;
  // A display of some controller is on. With two controllers each switches its own rows: see
  // `controllers`.
  bool displayOn = false;
  // Function set F: 5x10 dots (only in 1-line mode); otherwise 5x8.
  bool fiveByTen = false;
  // The cursor of the first controller (of the second, when only that one shows its own): the cell
  // its address counter points at, when that cell is on the glass; -1 otherwise.
  int cursorRow = -1;
  int cursorColumn = -1;
  bool cursorOn = false;  // underline cursor (display on/off control C)
  bool blinkOn = false;   // blinking block (display on/off control B); the phase is the drawer's
  // CGRAM as the controller holds it, 64 bytes: 8 bytes per character for 5x8 (codes 0-7,
  // mirrored at 8-15: code bits 2-0 pick the pattern); for 5x10, 16 bytes per character of which
  // 11 are used, code bits 2-1 picking one of 4 (bits 3 and 0 ignored). Bits 4-0 of each byte are
  // the dots, bit 4 the left column. A second controller's CGRAM follows at 64.
  std::vector<uint8_t> cgram;

  // Each controller's own display switch and cursor, as the model fills them: one entry per
  // controller of the module, and per row the index of the one that drives it. A frame made by
  // hand may leave both empty: the fields above then hold for the whole glass.
  struct Controller {
    bool displayOn = false;
    int cursorRow = -1;  // its cursor's cell, -1 when off the glass
    int cursorColumn = -1;
    bool cursorOn = false;
    bool blinkOn = false;
    friend bool operator==(const Controller&, const Controller&) = default;
  };
  std::vector<Controller> controllers;
  std::vector<uint8_t> rowController;

  // Field by field: equal frames hold the same controller state, whether the glass shows it or not.
  friend bool operator==(const DisplayFrame&, const DisplayFrame&) = default;

  // The code shown at a visible cell.
  [[nodiscard]] uint8_t Code(int row, int column) const {
    return codes[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
  }
  // The index of the controller that drives a row. A frame made by hand: the second from the
  // third row on when the CGRAM holds two controllers', else the first.
  [[nodiscard]] int ControllerIndexOf(int row) const {
    if (static_cast<size_t>(row) < rowController.size()) return rowController[static_cast<size_t>(row)];
    return rowController.empty() && row >= 2 && cgram.size() >= 128 ? 1 : 0;
  }
  // The display switch and cursor of the controller that drives a row.
  [[nodiscard]] Controller ControllerOf(int row) const {
    const size_t index = static_cast<size_t>(ControllerIndexOf(row));
    if (index < controllers.size()) return controllers[index];
    return {displayOn, cursorRow, cursorColumn, cursorOn, blinkOn};
  }
  // Some controller shows a blinking cursor: the glass changes with the blink phase.
  [[nodiscard]] bool Blinks() const {
    if (controllers.empty()) return displayOn && blinkOn;
    for (const Controller& controller : controllers) {
      if (controller.displayOn && controller.blinkOn) return true;
    }
    return false;
  }
};

}  // namespace display

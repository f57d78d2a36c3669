// The glass from the controllers' state.
#include "display/frame_builder.h"

#include <algorithm>

namespace display {

DisplayFrame BuildFrame(const Hd44780& first, const Hd44780* secondChipOrNull, const Geometry& geometry) {
  const bool secondChip = secondChipOrNull != nullptr;
  const Hd44780& second = secondChip ? *secondChipOrNull : first;
  const Hd44780* const chips[2] = {&first, &second};
  DisplayFrame frame;
  frame.columns = geometry.columns;
  frame.rows = geometry.rows;
  frame.codes.assign(static_cast<size_t>(geometry.columns) * static_cast<size_t>(geometry.rows), 0x20);
  frame.cgram.assign(first.Cgram().begin(), first.Cgram().end());
  if (secondChip) frame.cgram.insert(frame.cgram.end(), second.Cgram().begin(), second.Cgram().end());

  // The frame has one cursor: the first controller's, unless only the second one shows its own.
  const auto showsCursor = [](const Hd44780& chip) { return chip.DisplayOn() && (chip.CursorOn() || chip.BlinkOn()); };
  const int cursorChip = secondChip && !showsCursor(first) && showsCursor(second) ? 1 : 0;
  const Hd44780& lead = *chips[cursorChip];
  frame.displayOn = first.DisplayOn() || (secondChip && second.DisplayOn());
  frame.fiveByTen = lead.FiveByTen() && !lead.TwoLines();
  frame.cursorOn = lead.CursorOn();
  frame.blinkOn = lead.BlinkOn();
  frame.cursorRow = -1;
  frame.cursorColumn = -1;

  // With two controllers, the first drives rows 1-2 and the second rows 3-4. With one, rows 3
  // and 4 continue rows 1 and 2 (a 20x4 glass is a folded 40-character, 2-line display).
  const int firstRows = secondChip ? std::min(geometry.rows, 2) : geometry.rows;
  for (int row = 0; row < geometry.rows; ++row) {
    const int chipIndex = row >= firstRows ? 1 : 0;
    const Hd44780& chip = *chips[chipIndex];
    const int chipRow = chipIndex ? row - firstRows : row;
    const int line = chipRow % 2;
    const int offset = (chipRow / 2) * geometry.columns;
    for (int column = 0; column < geometry.columns; ++column) {
      const int address = chip.VisibleAddress(line, offset + column);
      if (address < 0) continue;  // a line the controller's mode does not drive stays blank
      frame.codes[static_cast<size_t>(row) * static_cast<size_t>(geometry.columns) + static_cast<size_t>(column)] =
          chip.Ddram(static_cast<uint8_t>(address));
      if (chipIndex == cursorChip && frame.cursorRow < 0 && !chip.AddressInCgram() &&
          address == chip.AddressCounter()) {
        frame.cursorRow = row;
        frame.cursorColumn = column;
      }
    }
  }
  return frame;
}

}  // namespace display

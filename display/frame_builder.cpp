// The glass from the controllers' state.
#include "display/frame_builder.h"

namespace display {
namespace {

// The rows of a second controller that is not wired belong to one that never received a
// command: as its power-up reset left it, blank and off.
const Hd44780& NeverCommanded() {
  // One default-built controller, made once on first use and shared by every call, stands in for
  // any second controller that is not wired.
  static const Hd44780 chip;
  return chip;
}

}  // namespace

std::vector<uint8_t> ScannedCells(const Hd44780& first, const Hd44780* second, const Geometry& geometry) {
  const Hd44780* const chips[2] = {&first, second != nullptr ? second : &NeverCommanded()};
  std::vector<uint8_t> cells(static_cast<size_t>(geometry.columns) * static_cast<size_t>(geometry.rows), 0);
  for (int row = 0; row < geometry.rows; ++row) {
    for (const RowStretch& stretch : RowLayout(geometry, row, second != nullptr)) {
      for (int i = 0; i < stretch.width; ++i) {
        // A negative address means this controller's line mode does not scan the cell, so it stays
        // 0.
        if (chips[stretch.controller]->VisibleAddress(stretch.line, stretch.position + i) < 0) continue;
        cells[static_cast<size_t>(row) * static_cast<size_t>(geometry.columns) + static_cast<size_t>(stretch.column + i)] = 1;
      }
    }
  }
  return cells;
}

DisplayFrame BuildFrame(const Hd44780& first, const Hd44780* second, const Geometry& geometry) {
  const bool secondWired = second != nullptr;
  const Hd44780* const chips[2] = {&first, secondWired ? second : &NeverCommanded()};

  DisplayFrame frame;
  frame.columns = geometry.columns;
  frame.rows = geometry.rows;
  // Cells no stretch reaches, or whose address is not visible, show 0x20, a space.
  frame.codes.assign(static_cast<size_t>(geometry.columns) * static_cast<size_t>(geometry.rows), 0x20);
  frame.cgram.assign(first.Cgram().begin(), first.Cgram().end());
  // The second controller's CGRAM follows the first's, so a row's glyph patterns are found at an
  // offset set by its controller.
  if (secondWired) frame.cgram.insert(frame.cgram.end(), second->Cgram().begin(), second->Cgram().end());
  frame.rowController.assign(static_cast<size_t>(geometry.rows), 0);

  // Grows to 2 at the first stretch of controller 1, so `frame.controllers` has a second entry
  // only when some row uses it; a 40x4 glass without E2 gets one built from the never-commanded
  // chip.
  int controllers = 1;
  for (int row = 0; row < geometry.rows; ++row) {
    for (const RowStretch& stretch : RowLayout(geometry, row, secondWired)) {
      const Hd44780& chip = *chips[stretch.controller];
      if (stretch.controller == 1) controllers = 2;
      frame.rowController[static_cast<size_t>(row)] = static_cast<uint8_t>(stretch.controller);
      if (frame.controllers.size() < static_cast<size_t>(controllers)) frame.controllers.resize(static_cast<size_t>(controllers));
      DisplayFrame::Controller& shown = frame.controllers[static_cast<size_t>(stretch.controller)];
      for (int i = 0; i < stretch.width; ++i) {
        const int column = stretch.column + i;
        const int address = chip.VisibleAddress(stretch.line, stretch.position + i);
        if (address < 0) continue;  // a cell the controller does not drive stays blank
        frame.codes[static_cast<size_t>(row) * static_cast<size_t>(geometry.columns) + static_cast<size_t>(column)] =
            chip.Ddram(static_cast<uint8_t>(address));
        // The cursor is the first visible cell at the address counter, and only while the counter
        // points into DDRAM; otherwise that controller's cursor stays unset.
        if (shown.cursorRow < 0 && !chip.AddressInCgram() && address == chip.AddressCounter()) {
          shown.cursorRow = row;
          shown.cursorColumn = column;
        }
      }
    }
  }
  // With no rows there are no stretches, so one entry keeps the `lead` index below valid.
  if (frame.controllers.empty()) frame.controllers.resize(1);  // a glass of no rows
  for (size_t i = 0; i < frame.controllers.size(); ++i) {
    DisplayFrame::Controller& shown = frame.controllers[i];
    shown.displayOn = chips[i]->DisplayOn();
    shown.cursorOn = chips[i]->CursorOn();
    shown.blinkOn = chips[i]->BlinkOn();
    // The glass counts as on when any controller is on.
    frame.displayOn = frame.displayOn || shown.displayOn;
  }

  // The one cursor of the fields for the whole glass: the first controller's, unless only the
  // second one shows its own.
  const auto showsCursor = [](const DisplayFrame::Controller& c) { return c.displayOn && (c.cursorOn || c.blinkOn); };
  // If controller 0 is off or hides its cursor while controller 1 shows one, the lead is 1;
  // otherwise 0.
  const size_t lead = frame.controllers.size() == 2 && !showsCursor(frame.controllers[0]) &&
                              showsCursor(frame.controllers[1])
                          ? 1
                          : 0;
  const DisplayFrame::Controller& cursor = frame.controllers[lead];
  frame.cursorRow = cursor.cursorRow;
  frame.cursorColumn = cursor.cursorColumn;
  frame.cursorOn = cursor.cursorOn;
  frame.blinkOn = cursor.blinkOn;
  const Hd44780& leadChip = *chips[lead];
  // A 5x10 font is shown only while the lead controller is in one-line mode.
  frame.fiveByTen = leadChip.FiveByTen() && !leadChip.TwoLines();
  return frame;
}

}  // namespace display

// Reading the glass row by row as text, for the virtual display's tests.
#pragma once

#include <algorithm>
#include <string>

#include "display/display_frame.h"

namespace app::test {

// The character codes of one row of the glass, every column.
inline std::string RowText(const display::DisplayFrame& frame, int row) {
  std::string text;
  for (int column = 0; column < frame.columns; ++column) text += static_cast<char>(frame.Code(row, column));
  return text;
}

// A row as the glass shows text: filled with blanks to the full width.
inline std::string Padded(const std::string& text, int columns) {
  return text + std::string(static_cast<size_t>(std::max(0, columns - static_cast<int>(text.size()))), ' ');
}

}  // namespace app::test

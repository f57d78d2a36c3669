// A picture of the glass: the visible cells drawn as dots in a module's colours, for the PNG of
// `lcdtool show` and for the window, which only scales it.
#pragma once

#include <cstdint>
#include <vector>

#include "display/char_rom.h"
#include "display/display_frame.h"

namespace display {

// Colours as 0xRRGGBB; by default those of a yellow-green module, the most common kind.
struct GlassColors {
  uint32_t glass = 0xA8C62C;  // the glass between the cells
  uint32_t lit = 0x26360E;    // a dot that is on
  uint32_t unlit = 0x9DBA29;  // a dot that is off (slightly darker than the glass)
};

// Where dots and characters lie, in whole pixels, for a horizontal dot pitch. The proportions are
// those of a common 16x2 module's drawing: dots 0.55 x 0.65 mm at a pitch of 0.60 x 0.70 mm,
// characters 2.95 x 5.55 mm at a pitch of 3.55 x 5.95 mm; every gap is at least one pixel.
struct GlassLayout {
  int dotWidth = 0;
  int dotHeight = 0;
  int dotPitchX = 0;  // from one dot's left edge to the next one's
  int dotPitchY = 0;
  int cellGapX = 0;  // between the last dot column of a character and the next character's first
  int cellGapY = 0;
  int border = 0;  // glass around the characters

  [[nodiscard]] int CellWidth() const { return 4 * dotPitchX + dotWidth; }
  [[nodiscard]] int CellHeight(int dotRows) const { return (dotRows - 1) * dotPitchY + dotHeight; }
  [[nodiscard]] int ImageWidth(int columns) const;
  [[nodiscard]] int ImageHeight(int rows, int dotRows) const;
};

// The layout for a horizontal dot pitch of `pitch` pixels (at least 2, so that dots keep a gap).
[[nodiscard]] GlassLayout LayoutForPitch(int pitch);

// The largest dot pitch (up to `maxPitch`) whose picture of the frame's size fits in width x height
// pixels; the smallest pitch, 2, when none does.
[[nodiscard]] int PitchToFit(int columns, int rows, bool fiveByTen, int width, int height, int maxPitch = 24);

constexpr int kDefaultGlassPitch = 6;

struct GlassImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major, width * height
};

// Draws the frame in the layout of `pitch` (LayoutForPitch). Display off: every dot unlit. A code the ROM
// has no pattern for is drawn as a hatched cell. The underline cursor lights the cell's last row;
// the blinking block covers the cell instead while blinkPhaseOn says the blink is in its visible half.
[[nodiscard]] GlassImage RenderGlass(const DisplayFrame& frame, const CharRom& rom, const GlassColors& colors,
                                     bool blinkPhaseOn, int pitch = kDefaultGlassPitch);

}  // namespace display

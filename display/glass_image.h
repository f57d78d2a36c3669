// A picture of the glass: the visible cells drawn as dots in a module's colours, for the PNG of
// `lcdtool show` and for the window, which only scales it.
#pragma once

#include <cstdint>
#include <vector>

#include "display/char_rom.h"
#include "display/display_frame.h"

namespace display {

// Colours as 0xRRGGBB.
struct GlassColors {
  uint32_t glass = 0x9CB92C;  // the glass between the cells
  uint32_t lit = 0x1E2A10;    // a dot that is on
  uint32_t unlit = 0x8FAC25;  // a dot that is off (slightly darker than the glass)
};

// A yellow-green module with a dark character colour, the most common kind.
[[nodiscard]] constexpr GlassColors YellowGreenColors() { return {}; }

struct GlassImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major, width * height
};

// Draws the frame: each dot `dotSize` pixels square with a one-pixel gap, cells apart by one dot,
// rows apart by one dot, a border of two cells' width. Display off: every dot unlit. A code the ROM
// has no pattern for is drawn as a hatched cell. The underline cursor lights the cell's last row;
// the blinking block covers the cell instead while blinkPhaseOn says the blink is in its visible half.
[[nodiscard]] GlassImage RenderGlass(const DisplayFrame& frame, const CharRom& rom, const GlassColors& colors,
                                     bool blinkPhaseOn, int dotSize = 3);

}  // namespace display

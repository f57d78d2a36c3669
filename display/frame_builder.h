// The glass from the controllers' state: which DDRAM cell each visible cell shows, and how.
#pragma once

#include <cstdint>
#include <vector>

#include "display/display_frame.h"
#include "display/geometry.h"
#include "display/hd44780.h"

namespace display {

// `second` is null when the module has one controller.
[[nodiscard]] DisplayFrame BuildFrame(const Hd44780& first, const Hd44780* second, const Geometry& geometry);

// Per visible cell, row-major: 1 where a controller's line mode scans the cell, blank or not (a
// contrast voltage that is too high darkens exactly these), 0 elsewhere.
[[nodiscard]] std::vector<uint8_t> ScannedCells(const Hd44780& first, const Hd44780* second, const Geometry& geometry);

}  // namespace display

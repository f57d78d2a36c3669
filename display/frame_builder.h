// The glass from the controllers' state: which DDRAM cell each visible cell shows, and how.
#pragma once

#include "display/display_frame.h"
#include "display/geometry.h"
#include "display/hd44780.h"

namespace display {

// `second` is null when the module has one controller.
[[nodiscard]] DisplayFrame BuildFrame(const Hd44780& first, const Hd44780* second, const Geometry& geometry);

}  // namespace display

// Writes a glass picture as a PNG file.
#pragma once

#include <string>

#include "display/glass_image.h"

namespace cli {

// Writes a regular file (or a new one) through a file of its own beside it, renamed over it when
// complete; a device or FIFO is written in place. No path is removed but that file of its own.
// Raises CommandError, which quotes the path as written, when the file cannot be written.
void WriteGlassPng(const display::GlassImage& image, const std::string& pathUtf8);

}  // namespace cli

// Writes a glass picture as a PNG file.
#pragma once

#include <string>

#include "display/glass_image.h"

namespace cli {

// Throws std::runtime_error (message in Windows-1251) when the file cannot be written.
void WriteGlassPng(const display::GlassImage& image, const std::string& pathUtf8);

}  // namespace cli

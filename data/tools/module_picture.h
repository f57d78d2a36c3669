// Renders a module's picture: PCB, pin row, bezel and backlit glass showing its text in 5x8 dots.
#pragma once

#include <cstdint>
#include <vector>

#include "data/tools/module_sources.h"

namespace datagen {

inline constexpr int kPictureWidth = 330;
inline constexpr int kPictureHeight = 290;

// A complete 24-bit Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER + pixels).
// Raises std::runtime_error when the text uses a character the font lacks.
std::vector<uint8_t> RenderModulePicture(const ModuleSource& module, const Font& font);

}  // namespace datagen

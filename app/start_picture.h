// The picture the window shows before any module is clicked, built into the program.
#pragma once

#include <QImage>

namespace app {

// 332 x 289, 8 bits per pixel, 255 palette colours; drawn by tools/make_start_picture.cpp.
[[nodiscard]] QImage StartPicture();

}  // namespace app

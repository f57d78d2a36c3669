// The PNG of `lcdtool show --png`, through libpng's simplified writer.
#include "cli/glass_png.h"

#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "library/codepage.h"

namespace cli {

void WriteGlassPng(const display::GlassImage& image, const std::string& pathUtf8) {
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint32_t pixel : image.pixels) {
    rgb.push_back(static_cast<uint8_t>(pixel >> 16));
    rgb.push_back(static_cast<uint8_t>(pixel >> 8));
    rgb.push_back(static_cast<uint8_t>(pixel));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, pathUtf8.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
    const std::string reason = png.message;
    png_image_free(&png);
    throw std::runtime_error("cannot write '" + library::Utf8ToCp1251(pathUtf8) + "': " + reason);
  }
}

}  // namespace cli

// Draws in millimetres on a supersampled canvas, then averages it down: smooth edges, no deps.
#include "data/tools/module_picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace datagen {

namespace {

// Each output pixel averages a kSupersample by kSupersample block, so the canvas is four times the
// picture's width and height.
constexpr int kSupersample = 4;

// Character geometry of a common 5x8-dot module, in millimetres.
constexpr double kCharPitchX = 3.55;
constexpr double kCharPitchY = 5.95;
constexpr double kCharWidth = 2.95;
constexpr double kCharHeight = 5.55;
constexpr double kGlassMarginX = 3.0;
constexpr double kGlassMarginY = 2.5;
constexpr double kBezelWidth = 2.5;
constexpr double kBoardMarginX = 4.0;
// Leaves the board's top strip above the bezel for the pins, which are drawn centred at y 3.6 mm.
constexpr double kBoardTop = 7.5;  // room for the pin row
constexpr double kBoardBottom = 4.0;
constexpr int kPins = 16;
constexpr double kPinPitch = 2.54;

// Colours are 0xRRGGBB, split by EncodeBmp from bits 16-23, 8-15 and 0-7; kBackground also fills
// the fresh canvas and the mounting holes.
constexpr uint32_t kBackground = 0xEDEDED;
constexpr uint32_t kShadow = 0xC9C9C9;
constexpr uint32_t kBoardEdge = 0x124A25;
constexpr uint32_t kBoard = 0x1D6B36;
constexpr uint32_t kCopper = 0xD2AE62;
constexpr uint32_t kDrillHole = 0x2E2E2E;
constexpr uint32_t kBezel = 0x2A2B2D;
constexpr uint32_t kBezelEdge = 0x4A4C50;

// Maps millimetres to canvas pixels as origin + mm * scale; each drawing call overwrites what lies
// beneath, so the order of calls sets the layering.
class Canvas {
 public:
  Canvas(int width, int height, double pxPerMm, double originX, double originY)
      : width_(width), height_(height), scale_(pxPerMm), originX_(originX), originY_(originY),
        pixels_(static_cast<size_t>(width) * height, kBackground) {}

  // Rectangle and circle in millimetres; a pixel is painted when its centre lies inside.
  void Rect(double x, double y, double w, double h, uint32_t colour) {
    // Both edges are rounded and the loops are half-open, which paints exactly the pixels whose
    // centres fall inside; anything beyond the canvas is clipped.
    const int x0 = ToPixel(originX_ + x * scale_), x1 = ToPixel(originX_ + (x + w) * scale_);
    const int y0 = ToPixel(originY_ + y * scale_), y1 = ToPixel(originY_ + (y + h) * scale_);
    for (int py = std::max(0, y0); py < std::min(height_, y1); ++py)
      for (int px = std::max(0, x0); px < std::min(width_, x1); ++px) At(px, py) = colour;
  }
  void Circle(double cx, double cy, double r, uint32_t colour) {
    const double pcx = originX_ + cx * scale_, pcy = originY_ + cy * scale_, pr = r * scale_;
    // Scans the bounding square, one past the rounded far edge so it is included, and paints each
    // pixel whose centre (px + 0.5) lies within the radius.
    for (int py = std::max(0, ToPixel(pcy - pr)); py < std::min(height_, ToPixel(pcy + pr) + 1); ++py)
      for (int px = std::max(0, ToPixel(pcx - pr)); px < std::min(width_, ToPixel(pcx + pr) + 1); ++px) {
        const double dx = px + 0.5 - pcx, dy = py + 0.5 - pcy;
        if (dx * dx + dy * dy <= pr * pr) At(px, py) = colour;
      }
  }

  // Unchecked: callers must stay within the canvas, as EncodeBmp does by reading only width *
  // kSupersample by height * kSupersample.
  uint32_t Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

 private:
  static int ToPixel(double v) { return static_cast<int>(std::lround(v)); }
  uint32_t& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  int width_, height_;
  double scale_, originX_, originY_;
  std::vector<uint32_t> pixels_;
};

// BMP header fields are little-endian: low byte first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Bottom-up 24-bit BMP of the canvas averaged over kSupersample x kSupersample blocks.
std::vector<uint8_t> EncodeBmp(const Canvas& canvas, int width, int height) {
  // Rows are padded to a multiple of four bytes: a width of 101 gives 303 bytes, rounded up to
  // 304.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  // The 54 bytes ahead of the pixels are the 14-byte file header and the 40-byte info header.
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.reserve(54 + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageBytes);  // file size
  Put32(out, 0);                // reserved
  Put32(out, 54);               // offset of the pixels
  Put32(out, 40);               // BITMAPINFOHEADER
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));  // positive: bottom-up
  Put16(out, 1);                // planes
  Put16(out, 24);               // bits per pixel
  Put32(out, 0);                // BI_RGB
  Put32(out, imageBytes);
  // 2835 pixels per metre is about 72 per inch, for both axes.
  Put32(out, 2835);             // 72 dpi
  Put32(out, 2835);
  // Zero colours used and zero important: no palette, as 24-bit needs none.
  Put32(out, 0);
  Put32(out, 0);
  constexpr int kArea = kSupersample * kSupersample;
  // Picture rows are written last to first, matching the positive height.
  for (int y = height - 1; y >= 0; --y) {
    size_t written = 0;
    for (int x = 0; x < width; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSupersample; ++sy)
        for (int sx = 0; sx < kSupersample; ++sx) {
          const uint32_t c = canvas.Pixel(x * kSupersample + sx, y * kSupersample + sy);
          r += (c >> 16) & 0xFF;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
        }
      // Rounded mean of 16 samples (sum plus 8, divided by 16), stored blue, green, red as BMP
      // orders them.
      out.push_back(static_cast<uint8_t>((b + kArea / 2) / kArea));
      out.push_back(static_cast<uint8_t>((g + kArea / 2) / kArea));
      out.push_back(static_cast<uint8_t>((r + kArea / 2) / kArea));
      written += 3;
    }
    for (; written < rowBytes; ++written) out.push_back(0);
  }
  return out;
}

}  // namespace

std::vector<uint8_t> RenderModulePicture(const ModuleSource& module, const Font& font) {
  // Columns pitches minus the one trailing gap: 16 columns give 16 * 3.55 - 0.6 = 56.2 mm.
  const double textW = module.Columns * kCharPitchX - (kCharPitchX - kCharWidth);
  const double textH = module.Rows * kCharPitchY - (kCharPitchY - kCharHeight);
  const double glassW = textW + 2 * kGlassMarginX, glassH = textH + 2 * kGlassMarginY;
  const double bezelW = glassW + 2 * kBezelWidth, bezelH = glassH + 2 * kBezelWidth;
  const double pinRowW = (kPins - 1) * kPinPitch;
  // The board is at least 12 mm wider than the pin row, 15 * 2.54 = 38.1 mm, so at least 50.1 mm
  // wide.
  const double boardW = std::max(bezelW + 2 * kBoardMarginX, pinRowW + 12.0);
  const double boardH = kBoardTop + bezelH + kBoardBottom;

  // Fit the board into the picture with a margin, keeping its proportions.
  const int width = kPictureWidth * kSupersample, height = kPictureHeight * kSupersample;
  // A margin of 12 output pixels, given in canvas pixels.
  const double margin = 12.0 * kSupersample;
  // The smaller scale fits the board both ways without distortion; the origin arguments centre it
  // on the canvas.
  const double scale = std::min((width - 2 * margin) / boardW, (height - 2 * margin) / boardH);
  Canvas canvas(width, height, scale, (width - boardW * scale) / 2, (height - boardH * scale) / 2);

  // Drawn first and offset by 0.8 mm, so the board covers it but for a strip along its right and
  // bottom edges.
  canvas.Rect(0.8, 0.8, boardW, boardH, kShadow);
  canvas.Rect(0, 0, boardW, boardH, kBoardEdge);
  canvas.Rect(0.4, 0.4, boardW - 0.8, boardH - 0.8, kBoard);
  // A mounting hole 2.5 mm in from each corner: a copper ring of radius 1.7 mm around a
  // background-coloured hole of 1.1 mm.
  for (const double hx : {2.5, boardW - 2.5}) {
    for (const double hy : {2.5, boardH - 2.5}) {
      canvas.Circle(hx, hy, 1.7, kCopper);
      canvas.Circle(hx, hy, 1.1, kBackground);
    }
  }
  // The pin row starts 8 mm in, or nearer the edge when the board is narrow: a 50.1 mm board gives
  // (50.1 - 38.1) / 2 = 6 mm, centring it.
  const double pinX = std::min(8.0, (boardW - pinRowW) / 2);
  for (int pin = 0; pin < kPins; ++pin) {
    const double px = pinX + pin * kPinPitch, py = 3.6;
    if (pin == 0) canvas.Rect(px - 0.85, py - 0.85, 1.7, 1.7, kCopper);  // pin 1: square pad
    else canvas.Circle(px, py, 0.85, kCopper);
    canvas.Circle(px, py, 0.45, kDrillHole);
  }

  // The bezel is centred across the board and sits just below the pin strip.
  const double bezelX = (boardW - bezelW) / 2, bezelY = kBoardTop;
  canvas.Rect(bezelX, bezelY, bezelW, bezelH, kBezelEdge);
  canvas.Rect(bezelX + 0.4, bezelY + 0.4, bezelW - 0.8, bezelH - 0.8, kBezel);
  const double glassX = bezelX + kBezelWidth, glassY = bezelY + kBezelWidth;
  canvas.Rect(glassX, glassY, glassW, glassH, module.Glass);

  // Dot pitch is 2.95 / 5 = 0.59 mm across and 5.55 / 8 ≈ 0.69 mm down; each dot fills 88% of its
  // pitch, leaving the visible grid.
  const double dotPitchX = kCharWidth / 5, dotPitchY = kCharHeight / 8;
  for (int row = 0; row < module.Rows; ++row) {
    // Lines must hold at least Rows strings; a line shorter than Columns is padded with spaces,
    // and a longer one is cut.
    const std::string& line = module.Lines[static_cast<size_t>(row)];
    for (int col = 0; col < module.Columns; ++col) {
      const auto code = static_cast<unsigned char>(col < static_cast<int>(line.size()) ? line[col] : ' ');
      // Every cell needs a glyph, padding spaces included, so a font without a space fails for any
      // short line.
      if (!font.Defined.test(code)) {
        throw std::runtime_error("font5x8.txt has no glyph for '" + std::string(1, static_cast<char>(code)) +
                                 "' (module " + module.Id + ")");
      }
      const double cellX = glassX + kGlassMarginX + col * kCharPitchX;
      const double cellY = glassY + kGlassMarginY + row * kCharPitchY;
      for (int dy = 0; dy < 8; ++dy) {
        // The font gives seven rows per glyph; the eighth dot row, the cursor line, is always
        // unlit.
        const uint8_t bits = dy < 7 ? font.Glyphs[code][static_cast<size_t>(dy)] : 0;  // row 8: cursor
        for (int dx = 0; dx < 5; ++dx) {
          // Bit 4 is the leftmost of the five dots and bit 0 the rightmost.
          const bool on = (bits >> (4 - dx)) & 1;
          canvas.Rect(cellX + dx * dotPitchX, cellY + dy * dotPitchY, dotPitchX * 0.88, dotPitchY * 0.88,
                      on ? module.Lit : module.Unlit);
        }
      }
    }
  }
  // Given the output size: the canvas is kSupersample times larger each way.
  return EncodeBmp(canvas, kPictureWidth, kPictureHeight);
}

}  // namespace datagen

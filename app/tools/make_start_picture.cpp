// Draws the window's start picture, a character LCD module on a blue backdrop, and writes it as
// a Windows bitmap: 332 x 289 pixels, 8 bits per pixel, 255 palette colours. The characters come
// from the sample library's 5x8 font (data/font5x8.txt).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "data/tools/module_sources.h"

namespace {

constexpr int kWidth = 332;
constexpr int kHeight = 289;
constexpr int kColours = 255;

struct Rgb {
  uint8_t r, g, b;
};

// Palette ranges: each a ramp between two colours.
constexpr int kBackdrop = 0;   // 96 shades, top to bottom
constexpr int kBoard = 96;     // 32 shades of circuit-board green
constexpr int kBezel = 128;    // 32 greys
constexpr int kGlass = 160;    // 32 shades of yellow-green glass
constexpr int kDotOn = 192;    // lit character dots
constexpr int kDotOff = 193;   // unlit dots, barely darker than the glass
constexpr int kPad = 194;      // gold contact pads
constexpr int kHole = 195;     // mounting holes
constexpr int kText = 196;     // white lettering
constexpr int kShadow = 197;

std::array<Rgb, kColours> MakePalette() {
  std::array<Rgb, kColours> p{};
  const auto ramp = [&p](int first, int count, Rgb from, Rgb to) {
    for (int i = 0; i < count; ++i) {
      const auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * i / (count - 1)); };
      p[first + i] = {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
    }
  };
  ramp(kBackdrop, 96, {0x3A, 0x6E, 0xA5}, {0xC8, 0xDC, 0xF0});
  ramp(kBoard, 32, {0x0B, 0x5A, 0x2A}, {0x2E, 0x8B, 0x4E});
  ramp(kBezel, 32, {0x20, 0x22, 0x26}, {0x70, 0x74, 0x7A});
  ramp(kGlass, 32, {0x9C, 0xC4, 0x2E}, {0xC8, 0xE0, 0x5A});
  p[kDotOn] = {0x1C, 0x2A, 0x0C};
  p[kDotOff] = {0x90, 0xB8, 0x2A};
  p[kPad] = {0xD4, 0xAF, 0x37};
  p[kHole] = {0x1A, 0x1A, 0x1A};
  p[kText] = {0xFF, 0xFF, 0xFF};
  p[kShadow] = {0x25, 0x45, 0x6A};
  // The rest of the palette: a grey ramp, so every one of the 255 entries is a real colour.
  ramp(198, kColours - 198, {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF});
  return p;
}

class Canvas {
 public:
  Canvas() : pixels_(kWidth * kHeight, 0) {}
  void Put(int x, int y, uint8_t index) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[y * kWidth + x] = index;
  }
  void Fill(int x, int y, int w, int h, uint8_t index) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Put(i, j, index);
  }
  // A vertical ramp across the rectangle over `count` palette entries from `first`.
  void Ramp(int x, int y, int w, int h, int first, int count) {
    for (int j = 0; j < h; ++j) Fill(x, y + j, w, 1, static_cast<uint8_t>(first + j * (count - 1) / std::max(h - 1, 1)));
  }
  void Disc(int cx, int cy, int r, uint8_t index) {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i)
        if (i * i + j * j <= r * r) Put(cx + i, cy + j, index);
  }
  // Text in the 5 x 8 font, each dot scale x scale pixels, `pitch` pixels per character.
  void Text(const datagen::Font& font, int x, int y, const std::string& text, int scale, int pitch, uint8_t on,
            int off) {
    for (size_t n = 0; n < text.size(); ++n) {
      const auto& rows = font.Glyphs[static_cast<unsigned char>(text[n])];
      for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 5; ++col) {
          const bool lit = row < 7 && (rows[row] >> (4 - col) & 1);
          const int px = x + static_cast<int>(n) * pitch + col * scale;
          const int py = y + row * scale;
          if (lit) {
            Fill(px, py, scale - (scale > 1), scale - (scale > 1), on);
          } else if (off >= 0) {
            Fill(px, py, scale - (scale > 1), scale - (scale > 1), static_cast<uint8_t>(off));
          }
        }
    }
  }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

 private:
  std::vector<uint8_t> pixels_;
};

void Draw(Canvas& c, const datagen::Font& font) {
  c.Ramp(0, 0, kWidth, kHeight, kBackdrop, 96);
  // Shadow, board, holes, contact pads.
  c.Fill(30, 74, 280, 140, kShadow);
  c.Ramp(24, 68, 280, 140, kBoard, 32);
  for (int x : {34, 294})
    for (int y : {78, 198}) c.Disc(x, y, 5, kHole);
  for (int pin = 0; pin < 16; ++pin) c.Fill(62 + pin * 13, 74, 8, 8, kPad);
  // Bezel and glass.
  c.Ramp(44, 98, 240, 92, kBezel, 32);
  c.Ramp(56, 108, 216, 72, kGlass, 32);
  // Two rows of sixteen 5 x 8 character cells, dots 2 x 2 pixels.
  c.Text(font, 62, 120, "    LCD TEST    ", 2, 13, kDotOn, kDotOff);
  c.Text(font, 62, 146, "  HD44780 LPT   ", 2, 13, kDotOn, kDotOff);
  // Lettering on the backdrop.
  c.Text(font, 70, 232, "LCD TEST", 3, 24, kText, -1);
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8 & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<uint8_t> EncodeBitmap(const Canvas& canvas, const std::array<Rgb, kColours>& palette) {
  const uint32_t stride = (kWidth + 3) / 4 * 4;
  const uint32_t offset = 14 + 40 + kColours * 4;
  const uint32_t size = offset + stride * kHeight;
  std::vector<uint8_t> out;
  out.reserve(size);
  out.push_back('B');
  out.push_back('M');
  Put32(out, size);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, kWidth);
  Put32(out, kHeight);  // positive: rows stored bottom-up
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);  // BI_RGB
  Put32(out, stride * kHeight);
  Put32(out, 3780);  // 96 dots per inch
  Put32(out, 3780);
  Put32(out, kColours);
  Put32(out, kColours);
  for (const Rgb& c : palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = kHeight - 1; y >= 0; --y) {
    const uint8_t* row = canvas.Pixels().data() + y * kWidth;
    out.insert(out.end(), row, row + kWidth);
    out.insert(out.end(), stride - kWidth, 0);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FONT5X8.txt OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  Canvas canvas;
  try {
    Draw(canvas, datagen::ReadFont(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_start_picture: %s\n", e.what());
    return 1;
  }
  const std::vector<uint8_t> bytes = EncodeBitmap(canvas, MakePalette());
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::perror(argv[2]);
    return 1;
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

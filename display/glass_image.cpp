// The glass picture: every visible cell drawn dot by dot from the ROM or CGRAM.
#include "display/glass_image.h"

#include <algorithm>
#include <optional>

namespace display {
namespace {

constexpr int kCellColumns = 5;

// Bits 4-0 of each row of the cell at (row, column); nothing when the ROM has no glyph for it.
std::optional<GlyphPattern> CellPattern(const DisplayFrame& frame, const CharRom& rom, int row, int column) {
  const uint8_t code = frame.Code(row, column);
  if (code >= 0x10) return rom.Pattern(code, frame.fiveByTen);
  GlyphPattern pattern;
  pattern.height = frame.fiveByTen ? 11 : 8;
  // 5x8: eight characters of 8 bytes, code bits 2-0 pick one; 5x10: four characters of 16 bytes,
  // 11 of them shown, code bits 2-1 pick one (00 and 01 share a pattern, as do 02 and 03...).
  // Code bit 3 is ignored. Rows of a second controller use its own CGRAM.
  const size_t stride = frame.fiveByTen ? 16 : 8;
  const size_t index = frame.fiveByTen ? ((code >> 1) & 3u) : (code & 7u);
  const size_t start = index * stride + 64 * static_cast<size_t>(frame.ControllerIndexOf(row));
  for (int i = 0; i < pattern.height; ++i) {
    const size_t at = start + static_cast<size_t>(i);
    pattern.rows[static_cast<size_t>(i)] = at < frame.cgram.size() ? static_cast<uint8_t>(frame.cgram[at] & 0x1F) : 0;
  }
  return pattern;
}

// Diagonal stripes over the glyph rows: unlike any letter, so an undrawn glyph is never read as one.
GlyphPattern HatchedPattern(int height) {
  GlyphPattern pattern;
  pattern.height = height;
  for (int i = 0; i < height - 1; ++i) {
    uint8_t bits = 0;
    for (int j = 0; j < kCellColumns; ++j) {
      if ((i + j) % 3 == 0) bits |= static_cast<uint8_t>(0x10 >> j);
    }
    pattern.rows[static_cast<size_t>(i)] = bits;
  }
  return pattern;
}

}  // namespace

GlassImage RenderGlass(const DisplayFrame& frame, const CharRom& rom, const GlassColors& colors, bool blinkPhaseOn,
                       int dotSize) {
  dotSize = std::max(dotSize, 1);
  const int pitch = dotSize + 1;  // a dot and its one-pixel gap
  const int cellHeight = frame.fiveByTen ? 11 : 8;
  const int cellWidthPx = kCellColumns * pitch;
  const int cellHeightPx = cellHeight * pitch;
  const int border = 2 * cellWidthPx;
  const int columns = std::max(frame.columns, 0);
  const int rows = std::max(frame.rows, 0);

  GlassImage image;
  image.width = 2 * border + columns * cellWidthPx + std::max(columns - 1, 0) * pitch;
  image.height = 2 * border + rows * cellHeightPx + std::max(rows - 1, 0) * pitch;
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), colors.glass);
  if (frame.codes.size() < static_cast<size_t>(columns) * static_cast<size_t>(rows)) return image;

  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      GlyphPattern pattern;
      pattern.height = cellHeight;  // display off: every dot unlit
      // Each controller switches its own rows and shows its own cursor.
      const DisplayFrame::Controller controller = frame.ControllerOf(row);
      if (controller.displayOn) {
        const std::optional<GlyphPattern> found = CellPattern(frame, rom, row, column);
        pattern = found ? *found : HatchedPattern(cellHeight);
        const bool cursorHere = row == controller.cursorRow && column == controller.cursorColumn;
        if (cursorHere && controller.blinkOn && blinkPhaseOn) {
          pattern.rows.fill(0x1F);
        } else if (cursorHere && controller.cursorOn) {
          pattern.rows[static_cast<size_t>(cellHeight - 1)] = 0x1F;
        }
      }
      const int x0 = border + column * (cellWidthPx + pitch);
      const int y0 = border + row * (cellHeightPx + pitch);
      for (int i = 0; i < cellHeight; ++i) {
        for (int j = 0; j < kCellColumns; ++j) {
          const bool lit = (pattern.rows[static_cast<size_t>(i)] & (0x10 >> j)) != 0;
          const uint32_t color = lit ? colors.lit : colors.unlit;
          for (int y = 0; y < dotSize; ++y) {
            uint32_t* line = &image.pixels[static_cast<size_t>(y0 + i * pitch + y) * static_cast<size_t>(image.width)];
            std::fill_n(line + x0 + j * pitch, dotSize, color);
          }
        }
      }
    }
  }
  return image;
}

}  // namespace display

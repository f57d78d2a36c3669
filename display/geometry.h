// The visible size of a module's glass and how its cells map onto the controllers' DDRAM: from an
// explicit size, else from a "COLSxROWS" pattern in the module's name, else 16x2.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace display {

// How the cells of a glass row take their characters.
enum class AddressMap : unsigned char {
  // The map modules of the size are usually built with: "8x2 inside" for 16x1, 24x1 and 40x1,
  // one display line per row (folded for four rows) for every other size.
  kStandard,
  // Each row one display line: row 1 line 1 (DDRAM 0x00...), row 2 line 2 (0x40...), rows 3-4
  // the continuation of rows 1-2 (or the second controller's lines). Size text suffix "/1".
  kRowPerLine,
  // One row made of two lines: the left half shows line 1 (0x00...), the right half line 2
  // (0x40...); a 16x1 module built as 8x2. Size text suffix "/2", one-row sizes of even width only.
  kHalvesPerLine,
};

struct Geometry {
  int columns = 16;
  int rows = 2;
  AddressMap map = AddressMap::kStandard;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// The map kStandard stands for at this size (never kStandard itself).
[[nodiscard]] AddressMap ResolvedMap(const Geometry& geometry);

// The largest glass: 80 columns (two lines of 40 on one row), 4 rows, and no more cells than two
// controllers hold.
inline constexpr int kMaxColumns = 80;
inline constexpr int kMaxRows = 4;
inline constexpr int kMaxCells = 160;

// "16x2", "20X4": columns 1-80 and rows 1-4 (columns * rows at most 160, as two controllers
// allow), optionally followed by the map: "16x1/1" (one line per row), "16x1/2" (8x2 inside). A
// map that is the standard one for the size is given back as kStandard. Nothing for anything else.
[[nodiscard]] std::optional<Geometry> ParseGeometry(std::string_view text);

// The text ParseGeometry reads back: "16x2", "16x1/1".
[[nodiscard]] std::string GeometryText(const Geometry& geometry);

// The sizes a size list offers, as texts: the common modules, with the other map of the one-row
// sizes that have two.
[[nodiscard]] const std::vector<std::string>& StandardSizeTexts();

// The first "COLSxROWS" in a module name (Windows-1251 or UTF-8 bytes, the digits are ASCII),
// else 16x2; always with the standard map.
[[nodiscard]] Geometry GeometryFromName(std::string_view moduleName);

// Where a stretch of a glass row takes its characters: `width` cells from glass column `column`
// show the display line `line` (0: DDRAM 0x00..., 1: 0x40...) of controller `controller` (0, or
// 1 for the second, E2) from position `position` of that line (0: its left edge) on.
struct RowStretch {
  int column = 0;
  int width = 0;
  int controller = 0;
  int line = 0;
  int position = 0;
  friend bool operator==(const RowStretch&, const RowStretch&) = default;
};

// The stretches of glass row `row`, left to right. Rows 3-4 belong to a second controller when
// one is wired (E2), and on modules too wide for one controller to fold (more than 20 columns),
// whether it is wired or not.
[[nodiscard]] std::vector<RowStretch> RowLayout(const Geometry& geometry, int row, bool secondWired);

}  // namespace display

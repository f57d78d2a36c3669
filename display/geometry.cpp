// Module sizes from text: "20x4" given by the user or found in a module's name.
#include "display/geometry.h"

namespace display {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned decimal of at most 3 digits at text[pos]; -1 when there is none or it is longer.
int ReadNumber(std::string_view text, size_t& pos) {
  const size_t start = pos;
  int value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    if (pos - start == 3) return -1;
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return pos == start ? -1 : value;
}

// The length of the times sign at text[pos]: Latin x or X; Cyrillic х or Х in Windows-1251 (one
// byte) or UTF-8 (two); the multiplication sign × in UTF-8. 0 when there is none.
size_t TimesSignLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c == 'x' || c == 'X') return 1;
  if (pos + 1 < text.size()) {
    const auto d = static_cast<unsigned char>(text[pos + 1]);
    if ((c == 0xD1 && d == 0x85) || (c == 0xD0 && d == 0xA5) || (c == 0xC3 && d == 0x97)) return 2;
  }
  if (c == 0xF5 || c == 0xD5) return 1;
  return 0;
}

std::optional<Geometry> Checked(int columns, int rows) {
  if (columns < 1 || columns > kMaxColumns || rows < 1 || rows > kMaxRows || columns * rows > kMaxCells) return std::nullopt;
  return Geometry{columns, rows};
}

// Halves per line: one row whose halves fit a display line of 40 characters each.
bool HalvesFit(int columns, int rows) { return rows == 1 && columns % 2 == 0 && columns / 2 <= 40; }

}  // namespace

AddressMap ResolvedMap(const Geometry& geometry) {
  if (geometry.map != AddressMap::kStandard) return geometry.map;
  const bool builtAs8x2 = geometry.rows == 1 && (geometry.columns == 16 || geometry.columns == 24 || geometry.columns == 40);
  return builtAs8x2 ? AddressMap::kHalvesPerLine : AddressMap::kRowPerLine;
}

std::optional<Geometry> ParseGeometry(std::string_view text) {
  size_t pos = 0;
  const int columns = ReadNumber(text, pos);
  const size_t sign = TimesSignLength(text, pos);
  if (columns < 0 || sign == 0) return std::nullopt;
  pos += sign;
  const int rows = ReadNumber(text, pos);
  if (rows < 0) return std::nullopt;
  std::optional<Geometry> geometry = Checked(columns, rows);
  if (!geometry || pos == text.size()) return geometry;
  if (text.size() != pos + 2 || text[pos] != '/') return std::nullopt;
  if (text[pos + 1] == '1') {
    geometry->map = AddressMap::kRowPerLine;
  } else if (text[pos + 1] == '2' && HalvesFit(columns, rows)) {
    geometry->map = AddressMap::kHalvesPerLine;
  } else {
    return std::nullopt;
  }
  if (ResolvedMap({columns, rows}) == geometry->map) geometry->map = AddressMap::kStandard;
  return geometry;
}

std::string GeometryText(const Geometry& geometry) {
  std::string text = std::to_string(geometry.columns) + "x" + std::to_string(geometry.rows);
  if (geometry.map != AddressMap::kStandard && ResolvedMap({geometry.columns, geometry.rows}) != geometry.map) {
    text += geometry.map == AddressMap::kRowPerLine ? "/1" : "/2";
  }
  return text;
}

const std::vector<std::string>& StandardSizeTexts() {
  static const std::vector<std::string> texts = {"8x1",  "8x2",    "16x1", "16x1/1", "16x2", "16x4",
                                                 "20x1", "20x2",   "20x4", "24x1",   "24x1/1", "24x2",
                                                 "40x1", "40x1/1", "40x2", "40x4"};
  return texts;
}

std::vector<RowStretch> RowLayout(const Geometry& geometry, int row, bool secondWired) {
  if (ResolvedMap(geometry) == AddressMap::kHalvesPerLine && HalvesFit(geometry.columns, geometry.rows)) {
    const int half = geometry.columns / 2;
    return {{0, half, 0, 0, 0}, {half, half, 0, 1, 0}};
  }
  // Rows 1-2 are the first controller's two lines; rows 3-4 continue them (a 20x4 glass is a
  // folded 40-character, 2-line display) or are a second controller's lines.
  const bool twoControllers = geometry.rows > 2 && (secondWired || geometry.columns > 20);
  const int firstRows = twoControllers ? 2 : geometry.rows;
  const int controller = row >= firstRows ? 1 : 0;
  const int controllerRow = controller ? row - firstRows : row;
  return {{0, geometry.columns, controller, controllerRow % 2, (controllerRow / 2) * geometry.columns}};
}

Geometry GeometryFromName(std::string_view moduleName) {
  for (size_t start = 0; start < moduleName.size(); ++start) {
    // A size starts a digit run: "116x2" is not 16x2.
    if (!IsDigit(moduleName[start]) || (start > 0 && IsDigit(moduleName[start - 1]))) continue;
    size_t pos = start;
    const int columns = ReadNumber(moduleName, pos);
    const size_t sign = TimesSignLength(moduleName, pos);
    if (columns < 0 || sign == 0) continue;
    pos += sign;
    const int rows = ReadNumber(moduleName, pos);
    if (rows < 0 || (pos < moduleName.size() && IsDigit(moduleName[pos]))) continue;
    if (const auto geometry = Checked(columns, rows)) return *geometry;
  }
  return Geometry{};
}

}  // namespace display

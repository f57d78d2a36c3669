// The visible size of a module's glass: from an explicit size, else from a "COLSxROWS" pattern in
// the module's name, else 16x2.
#pragma once

#include <optional>
#include <string_view>

namespace display {

struct Geometry {
  int columns = 16;
  int rows = 2;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// "16x2", "20X4": columns 1-80 and rows 1-4 (columns * rows at most 160, as two controllers
// allow); nothing for anything else.
[[nodiscard]] std::optional<Geometry> ParseGeometry(std::string_view text);

// The first "COLSxROWS" in a module name (Windows-1251 or UTF-8 bytes, the digits are ASCII),
// else 16x2.
[[nodiscard]] Geometry GeometryFromName(std::string_view moduleName);

}  // namespace display

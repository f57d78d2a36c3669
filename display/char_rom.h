// The character generator ROMs of HD44780-family controllers: the dot pattern of each code and
// its Unicode meaning, for drawing the glass and for text output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace display {

namespace detail {
struct RomTable;
}

enum class RomId { kA00, kA02, kCyrillic };

// One character's dots: rows top to bottom, bits 4-0 of each byte are the columns left to right.
struct GlyphPattern {
  std::array<uint8_t, 11> rows{};
  int height = 8;  // 8 (5x8 cell, cursor row included) or 11 (5x10 cell plus cursor row)
};

class CharRom {
 public:
  // The built-in tables; the glyph files under data/ are compiled in.
  [[nodiscard]] static const CharRom& Get(RomId id);

  [[nodiscard]] RomId Id() const;
  // "A00", "A02", "RU".
  [[nodiscard]] std::string_view Name() const;

  // The pattern of a code 0x10-0xFF in the given cell height; nothing when the glyph has not
  // been drawn yet (drawers show a hatched cell, never another letter). Codes 0x00-0x0F are
  // CGRAM and never come from the ROM.
  [[nodiscard]] std::optional<GlyphPattern> Pattern(uint8_t code, bool fiveByTen) const;
  // The Unicode character a code shows; nothing when the table has none for it.
  [[nodiscard]] std::optional<char32_t> ToUnicode(uint8_t code) const;

 private:
  CharRom(RomId id, const detail::RomTable& table);
  RomId id_;
  const detail::RomTable* table_;
};

// "A00", "A02", "RU" (case ignored); nothing for anything else.
[[nodiscard]] std::optional<RomId> ParseRomId(std::string_view name);

}  // namespace display

// The character ROMs: lookups into the tables compiled from data/rom/.
#include "display/char_rom.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "display/char_rom_tables.h"

namespace display {

CharRom::CharRom(RomId id, const detail::RomTable& table) : id_(id), table_(&table) {}

const CharRom& CharRom::Get(RomId id) {
  static const CharRom a00(RomId::kA00, detail::kRomA00);
  static const CharRom a02(RomId::kA02, detail::kRomA02);
  static const CharRom cyrillic(RomId::kCyrillic, detail::kRomCyrillic);
  switch (id) {
    case RomId::kA02: return a02;
    case RomId::kCyrillic: return cyrillic;
    case RomId::kA00: break;
  }
  return a00;
}

RomId CharRom::Id() const { return id_; }

std::string_view CharRom::Name() const {
  switch (id_) {
    case RomId::kA02: return "A02";
    case RomId::kCyrillic: return "RU";
    case RomId::kA00: break;
  }
  return "A00";
}

std::optional<GlyphPattern> CharRom::Pattern(uint8_t code, bool fiveByTen) const {
  const int drawn = table_->height[code];
  if (code < 0x10 || drawn == 0) return std::nullopt;
  GlyphPattern pattern;
  pattern.height = fiveByTen ? 11 : 8;
  // A 5x8 glyph in a 5x10 cell keeps its place at the top; a 5x10 glyph in a 5x8 cell shows
  // its top eight rows, as the controller does.
  const int rows = std::min(drawn, pattern.height);
  std::copy_n(table_->rows[code].begin(), rows, pattern.rows.begin());
  return pattern;
}

std::optional<char32_t> CharRom::ToUnicode(uint8_t code) const {
  if (code < 0x10 || table_->unicode[code] == 0) return std::nullopt;
  return table_->unicode[code];
}

std::optional<RomId> ParseRomId(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "A00") return RomId::kA00;
  if (upper == "A02") return RomId::kA02;
  if (upper == "RU") return RomId::kCyrillic;
  return std::nullopt;
}

}  // namespace display

// The character ROMs: glyph shapes and sizes, Unicode meanings, and the names on the command line.
#include "display/char_rom.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace display {
namespace {

// The ROMs every loop in this file walks through.
constexpr RomId kAllRoms[] = {RomId::kA00, RomId::kA02, RomId::kCyrillic};

// For codes 0x10-0xFF, a code has both a 5x8 and a 5x10 pattern or neither, each row uses only the
// low five bits, and the eleventh row of the tall cell stays dark.
TEST(CharRomTest, EveryDrawnGlyphFitsFiveColumnsAndLeavesTheCursorRowDark) {
  for (RomId id : kAllRoms) {
    const CharRom& rom = CharRom::Get(id);
    for (int code = 0x10; code <= 0xFF; ++code) {
      const std::optional<GlyphPattern> small = rom.Pattern(static_cast<uint8_t>(code), false);
      const std::optional<GlyphPattern> tall = rom.Pattern(static_cast<uint8_t>(code), true);
      // ASSERT stops before tall is dereferenced when only one of the two cell sizes has a
      // pattern.
      ASSERT_EQ(small.has_value(), tall.has_value()) << rom.Name() << " code " << code;
      if (!small) continue;
      EXPECT_EQ(small->height, 8) << rom.Name() << " code " << code;
      EXPECT_EQ(tall->height, 11) << rom.Name() << " code " << code;
      // Masking with ~0x1F leaves only dots beyond the fifth column, so any row byte of 0x20 or
      // more fails.
      for (uint8_t row : tall->rows) EXPECT_EQ(row & ~0x1F, 0) << rom.Name() << " code " << code;
      EXPECT_EQ(tall->rows[10], 0) << rom.Name() << " code " << code << ": the cursor row of a 5x10 cell";
      // Only the 5x10 glyphs of the top columns reach into the eighth row of a 5x8 cell.
      if (code < 0xE0) {
        EXPECT_EQ(small->rows[7], 0) << rom.Name() << " code " << code;
      }
    }
  }
}

TEST(CharRomTest, TheWholeAsciiRangeIsDrawnAndReadsAsAsciiInEveryRom) {
  for (RomId id : kAllRoms) {
    const CharRom& rom = CharRom::Get(id);
    // 0x7E and 0x7F are outside this range and are not checked here.
    for (int code = 0x20; code <= 0x7D; ++code) {
      EXPECT_TRUE(rom.Pattern(static_cast<uint8_t>(code), false).has_value()) << rom.Name() << " code " << code;
      // A00 has the yen sign where ASCII has the backslash.
      const char32_t expected = (id == RomId::kA00 && code == 0x5C) ? U'\u00A5' : static_cast<char32_t>(code);
      EXPECT_EQ(rom.ToUnicode(static_cast<uint8_t>(code)), expected) << rom.Name() << " code " << code;
    }
  }
}

// Codes 0x00-0x0F belong to CGRAM in every ROM, so they give neither a pattern nor a Unicode
// value.
TEST(CharRomTest, CgramCodesNeverComeFromTheRom) {
  for (RomId id : kAllRoms) {
    for (int code = 0; code < 0x10; ++code) {
      EXPECT_FALSE(CharRom::Get(id).Pattern(static_cast<uint8_t>(code), false).has_value());
      EXPECT_FALSE(CharRom::Get(id).ToUnicode(static_cast<uint8_t>(code)).has_value());
    }
  }
}

TEST(CharRomTest, NoTwoCodesBelowTheFiveByTenColumnsShowTheSameCharacter) {
  // From E0 on, A00 repeats g, j, p, q and y with descenders; below that every code is its own.
  for (RomId id : kAllRoms) {
    const CharRom& rom = CharRom::Get(id);
    // Maps each character to the first code that showed it, so a clash reports both codes.
    std::map<char32_t, int> seen;
    for (int code = 0x10; code < 0xE0; ++code) {
      const std::optional<char32_t> c = rom.ToUnicode(static_cast<uint8_t>(code));
      if (!c) continue;
      const auto [at, added] = seen.emplace(*c, code);
      EXPECT_TRUE(added) << rom.Name() << ": codes " << at->second << " and " << code << " both show U+" << std::hex
                         << static_cast<uint32_t>(*c);
    }
  }
}

TEST(CharRomTest, TheCyrillicRomWritesEveryRussianLetterOnceOrThroughItsLatinTwin) {
  // Letters that look like Latin ones have no code of their own: the module shows the Latin one.
  const std::map<char32_t, uint8_t> latinTwins = {
      {U'А', 0x41}, {U'В', 0x42}, {U'Е', 0x45}, {U'К', 0x4B}, {U'М', 0x4D}, {U'Н', 0x48},
      {U'О', 0x4F}, {U'Р', 0x50}, {U'С', 0x43}, {U'Т', 0x54}, {U'Х', 0x58}, {U'Ь', 0x62},
      {U'а', 0x61}, {U'е', 0x65}, {U'о', 0x6F}, {U'р', 0x70}, {U'с', 0x63}, {U'у', 0x79}, {U'х', 0x78}};
  const CharRom& rom = CharRom::Get(RomId::kCyrillic);
  std::map<char32_t, std::vector<int>> codesOf;
  // Collects every code for each Unicode character, so a letter drawn twice shows up as a list
  // longer than one.
  for (int code = 0x10; code <= 0xFF; ++code) {
    if (const std::optional<char32_t> c = rom.ToUnicode(static_cast<uint8_t>(code))) codesOf[*c].push_back(code);
  }
  std::vector<char32_t> letters;
  // U+0410 to U+044F holds the 64 basic Russian letters; Ё and ё lie outside that block and are
  // added by hand.
  for (char32_t c = U'А'; c <= U'я'; ++c) letters.push_back(c);
  letters.push_back(U'Ё');
  letters.push_back(U'ё');
  for (char32_t letter : letters) {
    const auto twin = latinTwins.find(letter);
    if (twin != latinTwins.end()) {
      // A letter with a Latin twin must have no code of its own, and the twin's code must be
      // drawn.
      EXPECT_EQ(codesOf.count(letter), 0u) << "U+" << std::hex << static_cast<uint32_t>(letter);
      EXPECT_TRUE(rom.Pattern(twin->second, false).has_value());
      continue;
    }
    // Every other letter has exactly one code; ASSERT stops the test before [0] could read an
    // empty list.
    ASSERT_EQ(codesOf[letter].size(), 1u) << "U+" << std::hex << static_cast<uint32_t>(letter);
    EXPECT_TRUE(rom.Pattern(static_cast<uint8_t>(codesOf[letter][0]), false).has_value())
        << "U+" << std::hex << static_cast<uint32_t>(letter) << " is not drawn";
  }
}

// Rows are listed top first, one byte each with the leftmost dot in bit 4: 0x0E is .###. and 0x11
// is #...#.
struct DotsCase {
  std::string name;
  RomId rom;
  uint8_t code;
  bool fiveByTen;
  std::vector<uint8_t> rows;
};

void PrintTo(const DotsCase& c, std::ostream* os) { *os << c.name; }

class CharRomDotsTest : public testing::TestWithParam<DotsCase> {};

TEST_P(CharRomDotsTest, GlyphHasTheDataSheetDots) {
  const DotsCase& c = GetParam();
  const std::optional<GlyphPattern> pattern = CharRom::Get(c.rom).Pattern(c.code, c.fiveByTen);
  ASSERT_TRUE(pattern.has_value());
  // The height must match the case's row count, 8 or 11, before the rows are compared one by one.
  ASSERT_EQ(static_cast<size_t>(pattern->height), c.rows.size());
  for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(pattern->rows[i], c.rows[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Letters, CharRomDotsTest,
    testing::Values(
        DotsCase{"A00CapitalA", RomId::kA00, 0x41, false, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x00}},
        DotsCase{"A00CapitalAInATallCellKeepsItsPlaceAtTheTop", RomId::kA00, 0x41, true,
                 {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x00, 0x00, 0x00, 0x00}},
        DotsCase{"A00YenSign", RomId::kA00, 0x5C, false, {0x11, 0x0A, 0x1F, 0x04, 0x1F, 0x04, 0x04, 0x00}},
        DotsCase{"A02Backslash", RomId::kA02, 0x5C, false, {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00, 0x00}},
        DotsCase{"A00DescenderGInATallCell", RomId::kA00, 0xE7, true,
                 {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x11, 0x0E, 0x00}},
        DotsCase{"A00DescenderGInASmallCellShowsItsTopEightRows", RomId::kA00, 0xE7, false,
                 {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01}},
        DotsCase{"CyrillicCapitalBe", RomId::kCyrillic, 0xA0, false, {0x1F, 0x10, 0x10, 0x1E, 0x11, 0x11, 0x1E, 0x00}},
        DotsCase{"CyrillicSmallZhe", RomId::kCyrillic, 0xB6, false, {0x00, 0x00, 0x15, 0x15, 0x0E, 0x15, 0x15, 0x00}},
        DotsCase{"A02InvertedExclamationMark", RomId::kA02, 0xA1, false, {0x04, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00}},
        DotsCase{"A02CyrillicCapitalYu", RomId::kA02, 0xAC, false, {0x12, 0x15, 0x15, 0x1D, 0x15, 0x15, 0x12, 0x00}},
        DotsCase{"A02DegreeSign", RomId::kA02, 0xB0, false, {0x0C, 0x12, 0x12, 0x0C, 0x00, 0x00, 0x00, 0x00}},
        DotsCase{"A02InvertedQuestionMark", RomId::kA02, 0xBF, false, {0x04, 0x00, 0x04, 0x08, 0x10, 0x11, 0x0E, 0x00}}),
    [](const testing::TestParamInfo<DotsCase>& info) { return info.param.name; });

TEST(CharRomTest, CodesTheTableLeavesEmptyShowAnEmptyCellAndAreNotNamed) {
  // A00 has nothing in columns 1, 8 and 9 and at A0, nor has the Cyrillic ROM in columns 1, 8
  // and 9; A02 leaves A0 blank. The glass shows an empty cell, text output marks the code.
  struct Case {
    RomId rom;
    uint8_t code;
  };
  for (const Case& c : {Case{RomId::kA00, 0x10}, Case{RomId::kA00, 0x1F}, Case{RomId::kA00, 0x80},
                        Case{RomId::kA00, 0x9F}, Case{RomId::kA00, 0xA0}, Case{RomId::kCyrillic, 0x10},
                        Case{RomId::kCyrillic, 0x9F}, Case{RomId::kA02, 0xA0}}) {
    const CharRom& rom = CharRom::Get(c.rom);
    for (const bool fiveByTen : {false, true}) {
      // Unlike CGRAM codes, these codes do have a pattern, and all eleven of its rows are zero in
      // both cell sizes.
      const std::optional<GlyphPattern> pattern = rom.Pattern(c.code, fiveByTen);
      ASSERT_TRUE(pattern.has_value()) << rom.Name() << " code " << int{c.code};
      EXPECT_EQ(pattern->rows, (std::array<uint8_t, 11>{})) << rom.Name() << " code " << int{c.code};
    }
    EXPECT_FALSE(rom.ToUnicode(c.code).has_value()) << rom.Name() << " code " << int{c.code};
  }
  // A filled code in column B, next to the blank A0, must still have its Unicode name.
  EXPECT_EQ(CharRom::Get(RomId::kA00).ToUnicode(0xB1), U'\uFF71');  // halfwidth katakana A
}

TEST(CharRomTest, RomNamesParseWhateverTheirCase) {
  const std::vector<std::pair<std::string, std::optional<RomId>>> cases = {
      {"A00", RomId::kA00}, {"a00", RomId::kA00}, {"A02", RomId::kA02}, {"ru", RomId::kCyrillic},
      {"Ru", RomId::kCyrillic}, {"A01", std::nullopt}, {"", std::nullopt}, {"RUS", std::nullopt}, {"A0", std::nullopt}};
  // ParseRomId ignores case but accepts only whole names: "A0" and "RUS" fail, as do "A01" and the
  // empty string.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseRomId(text), expected) << "'" << text << "'";
  for (RomId id : kAllRoms) {
    EXPECT_EQ(CharRom::Get(id).Id(), id);
    // Each ROM's own Name must parse back to its Id.
    EXPECT_EQ(ParseRomId(CharRom::Get(id).Name()), id);
  }
}

}  // namespace
}  // namespace display

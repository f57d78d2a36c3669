// The glass picture: layout, dots of ROM and CGRAM glyphs, cursor, blink, display off and the
// hatched cell of an undrawn glyph, on frames of one or two cells.
#include "display/glass_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/display/model_harness.h"

namespace display {
namespace {

constexpr int kDot = 3;            // dot size used throughout
constexpr int kPitch = kDot + 1;   // a dot and its gap
constexpr int kBorder = 2 * 5 * kPitch;

constexpr GlassColors kColors{0x000001, 0x000002, 0x000003};  // glass, lit, unlit: easy to tell apart

DisplayFrame Frame(std::vector<uint8_t> codes, int columns, int rows, bool fiveByTen = false) {
  DisplayFrame frame;
  frame.columns = columns;
  frame.rows = rows;
  frame.codes = std::move(codes);
  frame.displayOn = true;
  frame.fiveByTen = fiveByTen;
  frame.cgram.assign(64, 0);
  return frame;
}

// The rows of dots drawn for one cell, read back from the picture (bit 4 the left column).
std::vector<uint8_t> CellDots(const GlassImage& image, int row, int column, int cellRows) {
  std::vector<uint8_t> dots(static_cast<size_t>(cellRows), 0);
  const int x0 = kBorder + column * 6 * kPitch;
  const int y0 = kBorder + row * (cellRows + 1) * kPitch;
  for (int i = 0; i < cellRows; ++i) {
    for (int j = 0; j < 5; ++j) {
      // Every pixel of the dot has the same colour.
      const size_t at = static_cast<size_t>(y0 + i * kPitch) * static_cast<size_t>(image.width) +
                        static_cast<size_t>(x0 + j * kPitch);
      const uint32_t color = image.pixels[at];
      for (int y = 0; y < kDot; ++y) {
        for (int x = 0; x < kDot; ++x) {
          EXPECT_EQ(image.pixels[at + static_cast<size_t>(y * image.width + x)], color);
        }
      }
      EXPECT_TRUE(color == kColors.lit || color == kColors.unlit) << "dot " << i << "," << j;
      if (color == kColors.lit) dots[static_cast<size_t>(i)] |= static_cast<uint8_t>(0x10 >> j);
    }
  }
  return dots;
}

std::vector<uint8_t> RomDots(RomId rom, uint8_t code, bool fiveByTen = false) {
  const GlyphPattern pattern = *CharRom::Get(rom).Pattern(code, fiveByTen);
  return {pattern.rows.begin(), pattern.rows.begin() + pattern.height};
}

const CharRom& A00() { return CharRom::Get(RomId::kA00); }

TEST(GlassImageTest, PictureHasTheBorderCellsAndGapsOfTheLayout) {
  const GlassImage image = RenderGlass(Frame({'A', 'B', 'C', 'D'}, 2, 2), A00(), kColors, false, kDot);
  EXPECT_EQ(image.width, 2 * kBorder + 2 * 5 * kPitch + kPitch);
  EXPECT_EQ(image.height, 2 * kBorder + 2 * 8 * kPitch + kPitch);
  ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width * image.height));
  // The corner, the gap right of a dot and the gap between the cells are glass.
  EXPECT_EQ(image.pixels[0], kColors.glass);
  EXPECT_EQ(image.pixels[static_cast<size_t>(kBorder * image.width + kBorder + kDot)], kColors.glass);
  EXPECT_EQ(image.pixels[static_cast<size_t>(kBorder * image.width + kBorder + 5 * kPitch + 1)], kColors.glass);
}

TEST(GlassImageTest, CellsShowTheirRomGlyphsInReadingOrder) {
  const GlassImage image = RenderGlass(Frame({'H', 'i', '4', 0xA0}, 2, 2), CharRom::Get(RomId::kCyrillic), kColors,
                                       false, kDot);
  EXPECT_EQ(CellDots(image, 0, 0, 8), RomDots(RomId::kCyrillic, 'H'));
  EXPECT_EQ(CellDots(image, 0, 1, 8), RomDots(RomId::kCyrillic, 'i'));
  EXPECT_EQ(CellDots(image, 1, 0, 8), RomDots(RomId::kCyrillic, '4'));
  EXPECT_EQ(CellDots(image, 1, 1, 8), RomDots(RomId::kCyrillic, 0xA0));
}

TEST(GlassImageTest, ADisplayThatIsOffLightsNoDot) {
  DisplayFrame frame = Frame({0xFF, 'X'}, 2, 1);
  frame.displayOn = false;
  frame.cursorRow = 0;
  frame.cursorColumn = 0;
  frame.cursorOn = true;
  frame.blinkOn = true;
  const GlassImage image = RenderGlass(frame, A00(), kColors, true, kDot);
  EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), kColors.lit), 0);
  EXPECT_EQ(CellDots(image, 0, 0, 8), std::vector<uint8_t>(8, 0));
}

TEST(GlassImageTest, AnUndrawnGlyphIsHatchedUnlikeAnyDrawnOne) {
  const CharRom& rom = CharRom::Get(RomId::kCyrillic);
  ASSERT_FALSE(rom.Pattern(0xC8, false).has_value());
  const std::vector<uint8_t> hatched = CellDots(RenderGlass(Frame({0xC8}, 1, 1), rom, kColors, false, kDot), 0, 0, 8);
  EXPECT_GT(std::count_if(hatched.begin(), hatched.end(), [](uint8_t row) { return row != 0; }), 3);
  for (RomId id : {RomId::kA00, RomId::kA02, RomId::kCyrillic}) {
    for (int code = 0x10; code <= 0xFF; ++code) {
      if (!CharRom::Get(id).Pattern(static_cast<uint8_t>(code), false)) continue;
      EXPECT_NE(hatched, RomDots(id, static_cast<uint8_t>(code))) << CharRom::Get(id).Name() << " code " << code;
    }
  }
}

TEST(GlassImageTest, CgramCharactersComeFromTheFrameAndRepeatAtCodesEightToFifteen) {
  DisplayFrame frame = Frame({0x01, 0x09}, 2, 1);
  const std::vector<uint8_t> smiley = {0x00, 0x0A, 0x0A, 0x00, 0x11, 0x0E, 0x00, 0x1F};  // the 8th row shows too
  std::copy(smiley.begin(), smiley.end(), frame.cgram.begin() + 8);
  frame.cgram[8] |= 0xE0;  // bits above the five columns are not dots
  const GlassImage image = RenderGlass(frame, A00(), kColors, false, kDot);
  EXPECT_EQ(CellDots(image, 0, 0, 8), smiley);
  EXPECT_EQ(CellDots(image, 0, 1, 8), smiley);
}

TEST(GlassImageTest, RowsOfTheSecondControllerUseItsOwnCgramFromTheThirdRowOn) {
  // The first controller drives rows 1-2 whatever the height, so a 3-row glass splits 2 + 1.
  const std::vector<uint8_t> first = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0x00};
  const std::vector<uint8_t> second = {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00};
  for (const int rows : {3, 4}) {
    DisplayFrame frame = Frame(std::vector<uint8_t>(static_cast<size_t>(rows), 0x00), 1, rows);
    frame.cgram.assign(128, 0);
    std::copy(first.begin(), first.end(), frame.cgram.begin());
    std::copy(second.begin(), second.end(), frame.cgram.begin() + 64);
    const GlassImage image = RenderGlass(frame, A00(), kColors, false, kDot);
    for (int row = 0; row < rows; ++row) {
      EXPECT_EQ(CellDots(image, row, 0, 8), row < 2 ? first : second) << rows << " rows, row " << row;
    }
  }
}

TEST(GlassImageTest, FiveByTenCellsUseSixteenCgramBytesPerCharacterAndElevenRows) {
  DisplayFrame frame = Frame({0x02, 'g'}, 2, 1, true);  // code bits 2-1 = 01: bytes 16-31
  std::vector<uint8_t> tall(11);
  for (size_t i = 0; i < 11; ++i) tall[i] = static_cast<uint8_t>(i + 1);
  tall[10] = 0x1F;
  std::copy(tall.begin(), tall.end(), frame.cgram.begin() + 16);
  const GlassImage image = RenderGlass(frame, A00(), kColors, false, kDot);
  EXPECT_EQ(image.height, 2 * kBorder + 11 * kPitch);
  EXPECT_EQ(CellDots(image, 0, 0, 11), tall);
  EXPECT_EQ(CellDots(image, 0, 1, 11), RomDots(RomId::kA00, 'g', true));
}

TEST(GlassImageTest, CursorUnderlinesItsCellAndTheBlinkCoversItOnlyInItsVisibleHalf) {
  DisplayFrame frame = Frame({'A', 'B'}, 2, 1);
  frame.cursorRow = 0;
  frame.cursorColumn = 1;
  frame.cursorOn = true;
  std::vector<uint8_t> underlined = RomDots(RomId::kA00, 'B');
  underlined[7] = 0x1F;

  const GlassImage steady = RenderGlass(frame, A00(), kColors, true, kDot);
  EXPECT_EQ(CellDots(steady, 0, 0, 8), RomDots(RomId::kA00, 'A'));
  EXPECT_EQ(CellDots(steady, 0, 1, 8), underlined);

  frame.blinkOn = true;
  EXPECT_EQ(CellDots(RenderGlass(frame, A00(), kColors, true, kDot), 0, 1, 8), std::vector<uint8_t>(8, 0x1F));
  EXPECT_EQ(CellDots(RenderGlass(frame, A00(), kColors, false, kDot), 0, 1, 8), underlined);
  frame.cursorOn = false;
  EXPECT_EQ(CellDots(RenderGlass(frame, A00(), kColors, false, kDot), 0, 1, 8), RomDots(RomId::kA00, 'B'));
}

TEST(GlassImageTest, ACursorOffTheGlassDrawsNothing) {
  DisplayFrame frame = Frame({' '}, 1, 1);
  frame.cursorOn = true;
  frame.blinkOn = true;  // cursorRow and cursorColumn stay -1
  const GlassImage image = RenderGlass(frame, A00(), kColors, true, kDot);
  EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), kColors.lit), 0);
}


// 5x10 dots: four user characters of 16 CGRAM bytes; code bits 2-1 pick one, so codes 00 and 01
// share a pattern, as do 02 and 03, and so on; bit 3 is ignored as in 5x8.
TEST(GlassImageTest, FiveByTenUserCharactersArePickedByCodeBitsTwoAndOne) {
  // Function set 0x34: 8 bits, 1 line, 5x10. Pattern k lights column k+1 in its 10 rows and all
  // five dots in its 11th.
  std::string script = std::string(test::kSampleHeader) + "c0\nC34\nC0C\nC40\nd0\n";
  for (int k = 0; k < 4; ++k) {
    for (int row = 0; row < 16; ++row) {
      const int dots = row < 10 ? (0x10 >> k) : row == 10 ? 0x1F : 0;
      script += "D" + std::to_string(dots / 16) + "0123456789ABCDEF"[dots % 16] + "\n";
    }
  }
  script += "c0\nC80\nd0\nD00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F\n";
  VirtualDisplay model({.geometry = {16, 1, AddressMap::kRowPerLine}, .fromPowerUp = false});
  test::Play(model, script);
  const DisplayFrame frame = model.Frame();
  ASSERT_TRUE(frame.fiveByTen);
  const GlassImage image = RenderGlass(frame, A00(), kColors, false, kDot);
  const int expectedPattern[16] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3};
  for (int code = 0; code < 16; ++code) {
    std::vector<uint8_t> expected(11, static_cast<uint8_t>(0x10 >> expectedPattern[code]));
    expected[10] = 0x1F;
    EXPECT_EQ(CellDots(image, 0, code, 11), expected) << "code " << code;
  }
}

// A 40x4 module's two controllers: each switches its own rows and shows its own cursor, and the
// blink of one does not hide the underline of the other.
TEST(GlassImageTest, EachControllerSwitchesItsRowsAndDrawsItsOwnCursor) {
  // E2 on C3: C strobes E, c strobes E2. Text "A" in row 1 and "B" in row 3, the first controller
  // with an underline cursor after its A, the second with a blinking one after its B.
  const std::string start = "28\n0E\n0F\n0A\n0B\n07\n0F\n03\n0B\nC38,0C,01\nP7D0\nc38,0C,01\nP7D0\nTA\ntB\n";
  std::vector<uint8_t> underlined(8, 0);
  underlined[7] = 0x1F;
  const std::vector<uint8_t> blank(8, 0), block(8, 0x1F);
  struct Case {
    const char* name;
    std::string commands;
    bool blinkPhaseOn;
    std::vector<uint8_t> row1A, row1Cursor, row3B, row3Cursor;
  };
  const std::vector<uint8_t> a = RomDots(RomId::kA00, 'A'), b = RomDots(RomId::kA00, 'B');
  for (const Case& c : {Case{"both on, blink visible", "C0E\nc0D\n", true, a, underlined, b, block},
                        Case{"both on, blink hidden", "C0E\nc0D\n", false, a, underlined, b, blank},
                        Case{"second off", "C0E\nc08\n", true, a, underlined, blank, blank},
                        Case{"first off", "C08\nc0D\n", true, blank, blank, b, block}}) {
    VirtualDisplay model({.geometry = {40, 4}, .wiring = {0, 1, 2, 3}, .fromPowerUp = false});
    test::Play(model, start + c.commands);
    const GlassImage image = RenderGlass(model.Frame(), A00(), kColors, c.blinkPhaseOn, kDot);
    EXPECT_EQ(CellDots(image, 0, 0, 8), c.row1A) << c.name;
    EXPECT_EQ(CellDots(image, 0, 1, 8), c.row1Cursor) << c.name;
    EXPECT_EQ(CellDots(image, 2, 0, 8), c.row3B) << c.name;
    EXPECT_EQ(CellDots(image, 2, 1, 8), c.row3Cursor) << c.name;
  }
}

}  // namespace
}  // namespace display

// How the glass maps onto the controllers: sizes with their address maps, modules with two
// controllers (each with its own display switch and cursor), and cells no controller drives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/geometry.h"
#include "tests/display/model_harness.h"

namespace display::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Power-up state, then the reset by instruction; the function set is the case's.
constexpr std::string_view kReset = "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\n";
// E2 on C3: D/T and C strobe E, d/t and c strobe E2.
constexpr std::string_view kTwoControllerHeader = "28\n0E\n0F\n0A\n0B\n07\n0F\n03\n0B\n";

TEST(Geometry, SizeTextsWithAnAddressMap) {
  struct Case {
    const char* text;
    std::optional<Geometry> geometry;
  };
  for (const Case& c : {Case{"16x1", Geometry{16, 1}}, Case{"16x1/1", Geometry{16, 1, AddressMap::kRowPerLine}},
                        Case{"16x1/2", Geometry{16, 1}}, Case{"8x1/2", Geometry{8, 1, AddressMap::kHalvesPerLine}},
                        Case{"40x1/1", Geometry{40, 1, AddressMap::kRowPerLine}}, Case{"20x4/1", Geometry{20, 4}},
                        Case{"15x1/2", std::nullopt}, Case{"16x2/2", std::nullopt}, Case{"16x1/3", std::nullopt},
                        Case{"16x1/", std::nullopt}, Case{"16x1/11", std::nullopt}, Case{"16x1 /1", std::nullopt}}) {
    EXPECT_EQ(ParseGeometry(c.text), c.geometry) << c.text;
  }
  for (const std::string& text : StandardSizeTexts()) {
    const std::optional<Geometry> geometry = ParseGeometry(text);
    ASSERT_TRUE(geometry.has_value()) << text;
    EXPECT_EQ(GeometryText(*geometry), text);
  }
  EXPECT_EQ(GeometryText(Geometry{8, 1, AddressMap::kHalvesPerLine}), "8x1/2");
}

struct MapCase {
  const char* name;
  const char* size;
  std::string body;  // after the reset by instruction
  std::vector<std::string> rows;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class AddressMapGlass : public ::testing::TestWithParam<MapCase> {};

TEST_P(AddressMapGlass, ShowsTheDdramItsMapSays) {
  const MapCase& c = GetParam();
  VirtualDisplay display({.geometry = *ParseGeometry(c.size)});
  Play(display, std::string(kSampleHeader) + std::string(kReset) + c.body);
  EXPECT_THAT(Rows(display.Frame()), ElementsAreArray(c.rows));
  EXPECT_THAT(NominalWarnings(display), IsEmpty());
}

// 1 line: function set 0x30, 16 characters from 0x00. 2 lines: 0x38, eight at 0x00, eight at 0x40.
const std::string kOneLineText = "C30\nC0C\nC01\nP7D0\nC80\nd0\nTABCDEFGHIJKLMNOP\n";
const std::string kTwoLineText = "C38\nC0C\nC01\nP7D0\nC80\nd0\nTABCDEFGH\nc0\nCC0\nd0\nTIJKLMNOP\n";

INSTANTIATE_TEST_SUITE_P(
    DataSheetAddresses, AddressMapGlass,
    ::testing::Values(
        // The most asked question about 16x1 modules: a 1-line script on one built as 8x2 shows
        // only its left half, since the right half is line 2, which 1-line mode does not drive.
        MapCase{"OneLineScriptOnAn8x2Inside16x1ShowsItsLeftHalf", "16x1", kOneLineText, {"ABCDEFGH        "}},
        MapCase{"TwoLineScriptFillsAn8x2Inside16x1", "16x1", kTwoLineText, {"ABCDEFGHIJKLMNOP"}},
        MapCase{"OneLineScriptFillsA16x1OfOneLine", "16x1/1", kOneLineText, {"ABCDEFGHIJKLMNOP"}},
        MapCase{"TwoLineScriptOnA16x1OfOneLineShowsLineOneOnly", "16x1/1", kTwoLineText, {"ABCDEFGH        "}},
        MapCase{"A40x1IsTwentyAndTwenty", "40x1",
                "C38\nC0C\nC80\nd0\nT" + std::string(40, 'a') + "\nc0\nCC0\nd0\nT" + std::string(20, 'b') + "\n",
                {std::string(20, 'a') + std::string(20, 'b')}},
        // One controller drives 40 characters a line in 2-line mode: an 80x2 glass shows nothing
        // past them (no wrap back to the line's start).
        MapCase{"PastFortyColumnsNoControllerDrivesTheCells", "80x2",
                "C38\nC0C\nC80\nd0\nTleft\nc0\nCA4\nd0\nTedge\n",
                {"left" + std::string(32, ' ') + "edge" + std::string(40, ' '), std::string(80, ' ')}},
        // In 1-line mode one line has 80 characters.
        MapCase{"OneLineModeDrivesEightyColumns", "80x1", "C30\nC0C\nC80\nd0\nT" + std::string(80, 'x') + "\n",
                {std::string(80, 'x')}},
        // A 40x4 glass has a second controller for rows 3-4; without E2 it never hears a command and
        // stays blank, rows 1-2 are not repeated there.
        MapCase{"FortyByFourWithoutE2LeavesRowsThreeAndFourBlank", "40x4",
                "C38\nC0C\nC80\nd0\nTrow one\nc0\nCC0\nd0\nTrow two\n",
                {"row one" + std::string(33, ' '), "row two" + std::string(33, ' '), std::string(40, ' '),
                 std::string(40, ' ')}}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// Two controllers: rows 1-2 on E, rows 3-4 on E2, each initialised with display on.
std::string TwoControllerScript(std::string_view body) {
  return std::string(kTwoControllerHeader) + "C38,0C,01\nP7D0\nc38,0C,01\nP7D0\nTFirst\nC0C0\nTSecond\n" +
         "tThird\nc0C0\ntFourth\n" + std::string(body);
}

struct SwitchCase {
  const char* name;
  std::string body;
  bool firstOn, secondOn;
  DisplayFrame::Controller firstCursor, secondCursor;  // displayOn left out of the comparison
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class TwoControllers : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(TwoControllers, EachSwitchesItsOwnRowsAndShowsItsOwnCursor) {
  const SwitchCase& c = GetParam();
  VirtualDisplay display({.geometry = {40, 4}, .wiring = {0, 1, 2, 3}, .fromPowerUp = false});
  Play(display, TwoControllerScript(c.body));
  const DisplayFrame frame = display.Frame();
  // The DDRAM is kept whatever the switches say.
  EXPECT_THAT(Rows(frame), ElementsAreArray({"First" + std::string(35, ' '), "Second" + std::string(34, ' '),
                                             "Third" + std::string(35, ' '), "Fourth" + std::string(34, ' ')}));
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(frame.ControllerOf(row).displayOn, row < 2 ? c.firstOn : c.secondOn) << "row " << row + 1;
  }
  ASSERT_EQ(frame.controllers.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    DisplayFrame::Controller expected = i == 0 ? c.firstCursor : c.secondCursor;
    expected.displayOn = frame.controllers[static_cast<size_t>(i)].displayOn;
    EXPECT_EQ(frame.controllers[static_cast<size_t>(i)], expected) << "controller " << i + 1;
  }
  EXPECT_EQ(frame.displayOn, c.firstOn || c.secondOn);
}

INSTANTIATE_TEST_SUITE_P(
    DisplayControlPerController, TwoControllers,
    ::testing::Values(
        SwitchCase{"BothOn", "", true, true, {false, 1, 6, false, false}, {false, 3, 6, false, false}},
        SwitchCase{"SecondSwitchedOff", "c08\n", true, false, {false, 1, 6, false, false}, {false, 3, 6, false, false}},
        SwitchCase{"FirstSwitchedOff", "C08\n", false, true, {false, 1, 6, false, false}, {false, 3, 6, false, false}},
        SwitchCase{"UnderlineOnTheFirstBlinkOnTheSecond", "C0E\nc0D\nC82\nc81\n", true, true,
                   {false, 0, 2, true, false}, {false, 2, 1, false, true}},
        SwitchCase{"CursorOnlyOnTheSecond", "c0F\nc80\n", true, true, {false, 1, 6, false, false},
                   {false, 2, 0, true, true}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace display::test

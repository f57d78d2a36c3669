// The HD44780U model fed through the port: the data sheet's initialisation examples, addressing,
// shifts and CGRAM, played as scripts with the sample library's header and wiring.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/display/model_harness.h"

namespace display::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Power-up wait and the 8-bit reset by instruction, then 8 bits and 2 lines, display off, clear,
// increment, display on: the sample library's initialisation. Ends with RS low.
constexpr std::string_view kInit8 = "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC01\nP7D0\nC06\nC0C\n";

struct GlassCase {
  const char* name;
  Geometry geometry;
  std::string body;  // after kInit8
  std::vector<std::string> rows;
  int cursorRow;
  int cursorColumn;
};

void PrintTo(const GlassCase& c, std::ostream* os) { *os << c.name; }

class ControllerGlass : public ::testing::TestWithParam<GlassCase> {};

TEST_P(ControllerGlass, LeavesTheExpectedGlassAndCursor) {
  const GlassCase& c = GetParam();
  VirtualDisplay display({.geometry = c.geometry});
  Play(display, std::string(kSampleHeader) + std::string(kInit8) + c.body);
  const DisplayFrame frame = display.Frame();
  EXPECT_THAT(Rows(frame), ElementsAreArray(c.rows));
  EXPECT_EQ(frame.cursorRow, c.cursorRow);
  EXPECT_EQ(frame.cursorColumn, c.cursorColumn);
  EXPECT_THAT(NominalWarnings(display), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    DataSheetExamples, ControllerGlass,
    ::testing::Values(
        GlassCase{"TextGoesToTheRowOfItsDdramAddress", {16, 2}, "C80\nd0\nTHello\nc0\nCC0\nd0\nTWorld\n",
                  {"Hello           ", "World           "}, 1, 5},
        GlassCase{"FirstLineRunsOnIntoTheSecondAfterAddress0x27", {8, 2},
                  "CA6\nd0\nTabcd\n", {"        ", "cd      "}, 1, 2},
        GlassCase{"SecondLineRunsOnIntoTheFirstAfterAddress0x67", {8, 2},
                  "CE6\nd0\nTabcd\n", {"cd      ", "        "}, 0, 2},
        GlassCase{"FourRowsOnOneControllerContinueRowsOneAndTwo", {20, 4},
                  "C80\nd0\nTr1\nc0\nCC0\nd0\nTr2\nc0\nC94\nd0\nTr3\nc0\nCD4\nd0\nTr4\n",
                  {"r1                  ", "r2                  ", "r3                  ", "r4                  "}, 3, 2},
        GlassCase{"DisplayShiftLeftMovesTheWindowAlongTheLine", {8, 2},
                  "C80\nd0\nTABCDEFGHIJ\nc0\nC18,18\n", {"CDEFGHIJ", "        "}, -1, -1},
        GlassCase{"DisplayShiftRightBringsTheLineEndIntoView", {8, 2},
                  "C80\nd0\nTABC\nc0\nCA7\nd0\nTZ\nc0\nC1C\n", {"ZABC    ", "        "}, 1, 1},
        GlassCase{"CursorShiftMovesTheAddressWithoutWriting", {8, 2}, "C80\nd0\nTAB\nc0\nC10,10,10,14\nd0\nTx\n",
                  {"xB      ", "        "}, 0, 1},
        GlassCase{"EntryModeShiftKeepsTheCursorStillWhileTheTextMoves", {8, 1},
                  "C80\nd0\nTHITACHI\nc0\nC07\nd0\nTM\n", {"ITACHIM ", }, 0, 7},
        GlassCase{"DecrementWritesRightToLeft", {8, 2}, "C04\nC85\nd0\nTabc\n", {"   cba  ", "        "}, 0, 2},
        GlassCase{"ClearDisplayBlanksAndRestoresIncrementAndShift", {8, 2},
                  "C80\nd0\nTtext\nc0\nC18\nC04\nC01\nP7D0\nd0\nTok\n", {"ok      ", "        "}, 0, 2},
        GlassCase{"ReturnHomeKeepsTheTextAndUndoesTheShift", {8, 2},
                  "C80\nd0\nTtext\nc0\nC18\nC02\nP7D0\nd0\nTT\n", {"Text    ", "        "}, 0, 1},
        GlassCase{"CgramWritesLeaveTheDdramAlone", {8, 2},
                  "C80\nd0\nTab\nc0\nC48\nd0\nD1F,11,11,1F\nc0\nC82\nd0\nD1,9\n", {"ab\x01\x09    ", "        "}, 0, 4}),
    [](const ::testing::TestParamInfo<GlassCase>& info) { return std::string(info.param.name); });

TEST(Controller, PowersUpBlankAndOffWithOneEightBitLine) {
  const VirtualDisplay display({.geometry = {16, 2}});
  const DisplayFrame frame = display.Frame();
  EXPECT_FALSE(frame.displayOn);
  EXPECT_FALSE(frame.cursorOn);
  EXPECT_FALSE(frame.blinkOn);
  EXPECT_THAT(Rows(frame), ElementsAreArray({std::string(16, ' '), std::string(16, ' ')}));
  EXPECT_EQ(frame.cursorRow, 0);
  EXPECT_EQ(frame.cursorColumn, 0);
  // One line: a character sent to 0x40 lands in the 41st position of the single line, not row 2.
  VirtualDisplay later({.geometry = {16, 2}, .fromPowerUp = false});
  Play(later, std::string(kSampleHeader) + "c0\nC0C\nCC0\nd0\nTx\nc0\nC18\n");
  EXPECT_THAT(Rows(later.Frame()), ElementsAreArray({std::string(16, ' '), std::string(16, ' ')}));
}

TEST(Controller, CgramPatternsAreKeptEightBytesPerCode) {
  VirtualDisplay display({.geometry = {16, 2}});
  Play(display, std::string(kSampleHeader) + std::string(kInit8) + "C48\nd0\nD1F,11,11,1F\nc0\nC7F\nd0\nD15\n");
  const DisplayFrame frame = display.Frame();
  ASSERT_EQ(frame.cgram.size(), 64u);
  EXPECT_EQ(std::vector<uint8_t>(frame.cgram.begin() + 8, frame.cgram.begin() + 12),
            (std::vector<uint8_t>{0x1F, 0x11, 0x11, 0x1F}));
  EXPECT_EQ(frame.cgram[63], 0x15);
  EXPECT_EQ(frame.cgram[12], 0x00);
  // The cursor belongs to DDRAM; while the address counter points into CGRAM it is on no cell.
  EXPECT_EQ(frame.cursorRow, -1);
}

TEST(Controller, FunctionSetChoosesFiveByTenOnlyOnOneLine) {
  struct Case {
    const char* functionSet;
    bool fiveByTen;
  };
  for (const Case& c : {Case{"C34", true}, Case{"C3C", false}, Case{"C30", false}}) {
    VirtualDisplay display({.geometry = {16, 1}, .fromPowerUp = false});
    Play(display, std::string(kSampleHeader) + "c0\n" + c.functionSet + "\n");
    EXPECT_EQ(display.Frame().fiveByTen, c.fiveByTen) << c.functionSet;
  }
}

TEST(Controller, DisplayControlSetsDisplayCursorAndBlink) {
  struct Case {
    const char* control;
    bool display, cursor, blink;
  };
  for (const Case& c : {Case{"C08", false, false, false}, Case{"C0C", true, false, false}, Case{"C0E", true, true, false},
                        Case{"C0D", true, false, true}, Case{"C0F", true, true, true}}) {
    VirtualDisplay display({.geometry = {16, 2}, .fromPowerUp = false});
    Play(display, std::string(kSampleHeader) + "c0\n" + c.control + "\n");
    const DisplayFrame frame = display.Frame();
    EXPECT_EQ(frame.displayOn, c.display) << c.control;
    EXPECT_EQ(frame.cursorOn, c.cursor) << c.control;
    EXPECT_EQ(frame.blinkOn, c.blink) << c.control;
  }
}

// The data sheet's 4-bit example on an 8-bit port wiring: DB4-DB7 carry each nibble, high first.
// The first function set is an 8-bit operation; from then on every byte takes two transfers.
TEST(Controller, FourBitInitialisationThenTextInNibbles) {
  VirtualDisplay display({.geometry = {8, 2}});
  Play(display, std::string(kSampleHeader) +
                    "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC20\n"  // reset, then 4 bits (one transfer)
                    "C20,80\nC00,80\nC00,10\nP7D0\nC00,60\nC00,C0\n"  // 0x28, 0x08, 0x01, 0x06, 0x0C
                    "CC0,00\nd0\nD40,80,60,90\n");                    // row 2; "Hi" as 4,8 and 6,9
  EXPECT_THAT(Rows(display.Frame()), ElementsAreArray({"        ", "Hi      "}));
  EXPECT_TRUE(display.Frame().displayOn);
  EXPECT_THAT(NominalWarnings(display), IsEmpty());
}

// A controller left halfway through a 4-bit byte (waiting for the low nibble) is brought back in
// step by the reset by instruction; three nibbles of 3 do it from any state.
TEST(Controller, ResetByInstructionResynchronisesAFourBitController) {
  const std::string fourBitInit =
      "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC20\nC20,80\nC00,C0\nC00,10\nP7D0\nC80,00\nd0\n";
  VirtualDisplay display({.geometry = {8, 2}});
  Play(display, std::string(kSampleHeader) + fourBitInit + "D40\n");  // half of a character
  display.BeginRun();
  Play(display, std::string(kSampleHeader) + fourBitInit + "D40,80\n");
  EXPECT_THAT(Rows(display.Frame()), ElementsAreArray({"H       ", "        "}));
}

TEST(Controller, SecondControllerDrivesRowsThreeAndFour) {
  // E2 on C3, inverted like C0: pairs 1 and 2 strobe E (data, instruction), pairs 3 and 4 strobe E2.
  ModelOptions options{.geometry = {40, 4}, .wiring = {0, 1, 2, 3}, .fromPowerUp = false};
  VirtualDisplay display(options);
  Play(display, "28\n0E\n0F\n0A\n0B\n07\n0F\n03\n0B\n"
                "C38,0C,01\nP7D0\nc38,0C,01\nP7D0\nTF\nt3\n");
  const DisplayFrame frame = display.Frame();
  ASSERT_EQ(frame.rows, 4);
  EXPECT_EQ(frame.Code(0, 0), 'F');
  EXPECT_EQ(frame.Code(2, 0), '3');
  EXPECT_EQ(frame.Code(1, 0), ' ');
  EXPECT_EQ(frame.cgram.size(), 128u);
}

}  // namespace
}  // namespace display::test

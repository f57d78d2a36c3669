// Wiring texts, pin levels through the port's inversions, a wiring other than the default, and
// module sizes from text and names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "display/geometry.h"
#include "display/lpt_wiring.h"
#include "tests/display/model_harness.h"

namespace display::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Wirings list the control bit each display line is on, in the order E, RW, RS, E2, with -1 for a
// line tied to ground or not given; DefaultWiring is E=C0, RW=C1, RS=C2 and no E2.
TEST(Wiring, TextsThatAreWirings) {
  struct Case {
    const char* text;
    Wiring wiring;
  };
  // The second text shows that letter case, spaces around items, the spelling r/w and the order of
  // items do not matter.
  for (const Case& c : {Case{"E=C0,RW=C1,RS=C2", DefaultWiring()}, Case{"rs=c2, e=c0 ,r/w=c1", DefaultWiring()},
                        Case{"E=C0,RW=C1,RS=C2,E2=C3", {0, 1, 2, 3}}, Case{"E=C3,RW=GND,RS=C1", {3, -1, 1, -1}}}) {
    std::string error;
    const auto wiring = ParseWiring(c.text, error);
    // ASSERT stops at the first text that fails to parse and prints the parser's own message.
    ASSERT_TRUE(wiring.has_value()) << c.text << ": " << error;
    EXPECT_EQ(*wiring, c.wiring) << c.text;
  }
}

TEST(Wiring, OddTextsGetAMessageThatSaysWhatIsWrong) {
  struct Case {
    std::string text;
    const char* message;
  };
  // RW may be tied to GND, but RS may not, and bytes that cannot be printed come back escaped in
  // the message.
  for (const Case& c : {Case{"", "the wiring is empty"}, Case{"E=C0,,RW=C1,RS=C2", "empty item"},
                        Case{"E=C0,RW=C1,RS", "expected LINE=BIT (such as E=C0), got \"RS\""},
                        Case{"E=C0,RW=C1,RS=C2,CS=C3", "unknown display line \"CS\""},
                        Case{"E=C0,E=C1,RS=C2", "E is given twice"},
                        Case{"E=C5,RW=C1,RS=C2", "connects E to \"C5\", which is not a control bit"},
                        Case{"E=C0,RW=C1", "does not say where RS is connected"},
                        Case{"E=C0,RW=C0,RS=C2", "C0 cannot drive both E and RW"},
                        Case{std::string("E=\xFF\x01,RW=C1,RS=C2"), "connects E to \"\\xFF\\x01\""},
                        Case{"E=C0,RW=C1,RS=GND", "connects RS to \"GND\""}}) {
    std::string error;
    EXPECT_FALSE(ParseWiring(c.text, error).has_value()) << c.text;
    // HasSubstr lets the message carry more words around the quoted part.
    EXPECT_THAT(error, HasSubstr(c.message)) << c.text;
  }
}

TEST(Wiring, PinLevelsFollowThePortsInversions) {
  // C0, C1 and C3 are inverted at the connector, C2 is not.
  EXPECT_TRUE(PinLevel(0x00, 0));
  // On an inverted bit a set bit gives a low pin: 0x01 makes C0 low, 0x00 leaves it high.
  EXPECT_FALSE(PinLevel(0x01, 0));
  EXPECT_TRUE(PinLevel(0x00, 1));
  EXPECT_FALSE(PinLevel(0x00, 2));
  // C2 is not inverted: 0x04 sets it and the pin goes high.
  EXPECT_TRUE(PinLevel(0x04, 2));
  EXPECT_FALSE(PinLevel(0x08, 3));
}

// In each header pair the first value sets C2 and the second clears it, so E rises and falls; the
// D/T pair keeps C0 clear (RS high) and the C pair sets it (RS low); the d/t and c pairs leave C2
// clear, so they never raise E.
TEST(Wiring, AnotherWiringDecodesItsOwnScripts) {
  // E on C2 (not inverted: bit set is high), RS on C0 (inverted), R/W tied to ground.
  VirtualDisplay display({.geometry = {8, 1}, .wiring = {2, -1, 0, -1}, .fromPowerUp = false});
  // Idle: E low (C2 clear); RS high is C0 clear, RS low is C0 set.
  Play(display, "28\n04\n00\n05\n01\n00\n00\n01\n01\nc0\nC30\nC0C\nd0\nTok\n");
  // Two characters on an 8-column glass, so six blanks follow.
  EXPECT_THAT(Rows(display.Frame()), ElementsAre("ok      "));
  EXPECT_THAT(NominalWarnings(display), IsEmpty());
}

TEST(Geometry, SizesGivenAsText) {
  struct Case {
    const char* text;
    std::optional<Geometry> geometry;
  };
  // Rows stop at 4, and 80 columns are taken with at most 2 rows; leading zeros, a zero size, a
  // missing number and a trailing space are all refused.
  for (const Case& c : {Case{"16x2", Geometry{16, 2}}, Case{"20X4", Geometry{20, 4}}, Case{"40x4", Geometry{40, 4}},
                        Case{"80x1", Geometry{80, 1}}, Case{"80x2", Geometry{80, 2}}, Case{"80x3", std::nullopt}, Case{"81x1", std::nullopt}, Case{"0x2", std::nullopt},
                        Case{"16x5", std::nullopt}, Case{"16x", std::nullopt}, Case{"x2", std::nullopt},
                        Case{"16x2 ", std::nullopt}, Case{"", std::nullopt}, Case{"0016x2", std::nullopt}}) {
    EXPECT_EQ(ParseGeometry(c.text), c.geometry) << c.text;
  }
}

TEST(Geometry, SizesFoundInModuleNames) {
  struct Case {
    std::string name;
    Geometry geometry;
  };
  // The size may stand anywhere in the name: 116x2 gives 16x2, 200x4 gives none so 40x2 is taken,
  // and a name with no size falls back to 16x2.
  for (const Case& c : {Case{"16x2 \xD1\x81\xD0\xB8\xD0\xBD\xD0\xB8\xD0\xB9", {16, 2}},  // "16x2 синий"
                        Case{"WH2004A 20x4 yellow-green", {20, 4}}, Case{"8x2", {8, 2}},
                        Case{"module 116x2", {16, 2}}, Case{"rev 2 of 200x4, then 40x2", {40, 2}},
                        Case{"20\xF5" "4 (Windows-1251 Cyrillic x)", {20, 4}},
                        Case{"20\xD1\x85" "4 (UTF-8 Cyrillic x)", {20, 4}}, Case{"40\xC3\x97" "2", {40, 2}},
                        Case{"no size here", {16, 2}}, Case{"", {16, 2}}}) {
    EXPECT_EQ(GeometryFromName(c.name), c.geometry) << c.name;
  }
}

}  // namespace
}  // namespace display::test

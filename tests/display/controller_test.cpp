// The HD44780U model fed through the port: the data sheet's initialisation examples, addressing,
// shifts and CGRAM, played as scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/display/model_harness.h"

namespace display::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Power-up wait and the 8-bit reset by instruction, as the sample library does it.
constexpr std::string_view kInit8 =
    "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC01\nP7D0\nC06\nC0C\n";

TEST(Controller, EightBitInitialisationThenTextShowsOnBothRows) {
  VirtualDisplay display({.geometry = {16, 2}});
  Play(display, std::string(kSampleHeader) + std::string(kInit8) + "C80\nd0\nTHello\nc0\nCC0\nd0\nTWorld\n");
  const DisplayFrame frame = display.Frame();
  EXPECT_THAT(Rows(frame), ElementsAre("Hello           ", "World           "));
  EXPECT_TRUE(frame.displayOn);
  EXPECT_THAT(NominalWarnings(display), IsEmpty());
}

}  // namespace
}  // namespace display::test

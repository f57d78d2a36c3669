// The recording port: the list of accesses, their text form, and latch-like reads.
#include "lcdtest/recording_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lcdtest {
namespace {

using ::testing::ElementsAre;

// Reads and writes share one log in call order; ClearEvents empties it.
TEST(RecordingPort, KeepsEveryAccessInOrder) {
  RecordingPort io;
  io.Out32(0x37A, 0x0B);
  (void)io.Inp32(0x220);
  io.Out32(0x378, 0x41);
  (void)io.Inp32(0x378);
  EXPECT_THAT(io.Events(),
              ElementsAre(WriteEvent(0x37A, 0x0B), ReadEvent(0x220), WriteEvent(0x378, 0x41), ReadEvent(0x378)));
  io.ClearEvents();
  EXPECT_TRUE(io.Events().empty());
}

// A read answers the last value written to that same address. Addresses never written answer 0xFF,
// and so does 0x379 even though its neighbours 0x378 and 0x37A were written.
TEST(RecordingPort, ReadsAnswerTheLastValueWrittenToThePortElseAnIdleBus) {
  RecordingPort io;
  EXPECT_EQ(io.Inp32(0x378), 0xFF) << "never written";
  EXPECT_EQ(io.Inp32(0x220), 0xFF) << "the delay port is never written";
  io.Out32(0x378, 0x37);
  io.Out32(0x37A, 0x0B);
  io.Out32(0x378, 0x00);
  EXPECT_EQ(io.Inp32(0x378), 0x00);
  EXPECT_EQ(io.Inp32(0x37A), 0x0B);
  EXPECT_EQ(io.Inp32(0x379), 0xFF);
}

TEST(RecordingPort, AForcedPortIgnoresWhatIsWritten) {
  RecordingPort io;
  // A forced value overrides every later write to that address, yet both the write and the read
  // are still logged.
  io.ForceReadValue(0x378, 0x12);
  io.Out32(0x378, 0x37);
  EXPECT_EQ(io.Inp32(0x378), 0x12);
  EXPECT_THAT(io.Events(), ElementsAre(WriteEvent(0x378, 0x37), ReadEvent(0x378)));
}

// Claim succeeds until SetBusy(true). ClaimCount counts the one successful claim and not the
// refused one.
TEST(RecordingPort, ClaimFailsOnlyWhileBusy) {
  RecordingPort io;
  EXPECT_TRUE(io.Claim());
  EXPECT_TRUE(io.Claimed());
  io.Release();
  EXPECT_FALSE(io.Claimed());
  io.SetBusy(true);
  EXPECT_FALSE(io.Claim());
  EXPECT_EQ(io.ClaimCount(), 1);
  EXPECT_EQ(io.Name(), "recording");
}

TEST(RecordingPort, EventsPrintAsFixedWidthUpperCaseHex) {
  // A write prints as "out", a four-digit address and a two-digit value; a read prints as "in" and
  // the address.
  EXPECT_EQ(FormatEvent(WriteEvent(0x37A, 0x0B)), "out 037A 0B");
  EXPECT_EQ(FormatEvent(WriteEvent(0xFFFF, 0xAF)), "out FFFF AF");
  EXPECT_EQ(FormatEvent(WriteEvent(0x0001, 0x00)), "out 0001 00");
  EXPECT_EQ(FormatEvent(ReadEvent(0x220)), "in 0220");
  std::string lines;
  // AppendEventLine adds each formatted event followed by a newline.
  AppendEventLine(ReadEvent(0xBC), lines);
  AppendEventLine(WriteEvent(0xBC, 0x37), lines);
  EXPECT_EQ(lines, "in 00BC\nout 00BC 37\n");
}

}  // namespace
}  // namespace lcdtest

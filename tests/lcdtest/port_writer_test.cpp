// Strobed writes, pauses and the probe: the exact accesses, in order.
#include "lcdtest/port_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "lcdtest/recording_port.h"

namespace lcdtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the expected log of pause reads: count reads of kDelayPort, each recorded as a ReadEvent.
std::vector<PortEvent> DelayReads(int count) { return std::vector<PortEvent>(count, ReadEvent(kDelayPort)); }

TEST(PortWriter, StrobeWriteFramesTheByteWithBothControlValuesAndTwoPauses) {
  RecordingPort io;
  PortWriter writer(io);
  writer.BaseAddress = 0x378;
  // A pause count of 2 gives three delay reads per pause, since PortDelay reads count + 1 times.
  // The control values go to base + 2, here 0x37A. The expected order is: first control value,
  // data byte, pause, second control value, pause.
  writer.StrobeWrite(0x41, 0x0B, 0x0A, 2);

  std::vector<PortEvent> expected = {WriteEvent(0x37A, 0x0B), WriteEvent(0x378, 0x41)};
  for (const PortEvent& e : DelayReads(3)) expected.push_back(e);
  expected.push_back(WriteEvent(0x37A, 0x0A));
  for (const PortEvent& e : DelayReads(3)) expected.push_back(e);
  EXPECT_EQ(io.Events(), expected);
}

TEST(PortWriter, StrobeWriteSendsTheLowByteAndComputesTheControlAddressInSixteenBits) {
  const struct {
    const char* name;
    int32_t base;
    int32_t value;
    std::vector<PortEvent> expected;
  } cases[] = {
      {"a value past one byte puts its low byte on the data register", 0x378, 0x1FF,
       {WriteEvent(0x37A, 1), WriteEvent(0x378, 0xFF), WriteEvent(0x37A, 2)}},
      {"a negative value puts its low byte on the data register", 0x278, -2,
       {WriteEvent(0x27A, 1), WriteEvent(0x278, 0xFE), WriteEvent(0x27A, 2)}},
      {"base FFFF puts the control values on port 0001", 0xFFFF, 0x30,
       {WriteEvent(0x0001, 1), WriteEvent(0xFFFF, 0x30), WriteEvent(0x0001, 2)}},
  };
  for (const auto& c : cases) {
    RecordingPort io;
    PortWriter writer(io);
    writer.BaseAddress = c.base;
    // A pause count of -1 makes no reads, so each case expects exactly three writes. Traced: 0x1FF
    // sends 0xFF; -2 sends 0xFE (two's complement); base 0xFFFF plus 2 is 0x10001, which wraps to
    // 0x0001 in sixteen bits.
    writer.StrobeWrite(c.value, 1, 2, -1);
    EXPECT_EQ(io.Events(), c.expected) << c.name;
  }
}

TEST(PortWriter, PortDelayReadsTheDelayPortCountPlusOneTimes) {
  const struct {
    int32_t count;
    int reads;
  } cases[] = {{INT32_MIN, 0}, {-1, 0}, {0, 1}, {5, 6}};
  for (const auto& c : cases) {
    RecordingPort io;
    PortWriter writer(io);
    writer.PortDelay(c.count);
    EXPECT_EQ(io.Events(), DelayReads(c.reads)) << "count " << c.count;
  }
}

TEST(PortWriter, ProbeWritesThirtySevenAndPassesWhenItReadsBack) {
  RecordingPort io;
  PortWriter writer(io);
  // The probe claims the port, writes 0x37, reads it back and passes only on a match.
  // RecordingPort answers the read with the last value written, so this probe passes.
  EXPECT_TRUE(writer.ProbePort(0x378));
  EXPECT_THAT(io.Events(), ElementsAre(WriteEvent(0x378, 0x37), ReadEvent(0x378)));
  EXPECT_EQ(io.ClaimCount(), 1);
  EXPECT_FALSE(io.Claimed()) << "the port is given back after the probe";
}

TEST(PortWriter, ProbeFailsWhenTheDataRegisterDoesNotKeepTheByte) {
  RecordingPort io;
  // Forcing 0xFF makes the read-back differ from 0x37; the port is still released afterwards.
  io.ForceReadValue(0x378, 0xFF);
  PortWriter writer(io);
  EXPECT_FALSE(writer.ProbePort(0x378));
  EXPECT_THAT(io.Events(), ElementsAre(WriteEvent(0x378, 0x37), ReadEvent(0x378)));
  EXPECT_FALSE(io.Claimed());
}

TEST(PortWriter, ProbeFailsWithoutTouchingThePortWhileAnotherProgramHoldsIt) {
  RecordingPort io;
  // When the claim fails, the probe gives up before the write and the read.
  io.SetBusy(true);
  PortWriter writer(io);
  EXPECT_FALSE(writer.ProbePort(0x378));
  EXPECT_THAT(io.Events(), IsEmpty());
}

TEST(PortWriter, AddressTextIsUpperCaseHexWithAtLeastThreeDigits) {
  // Short addresses are padded with zeros to three digits; four-digit addresses are kept whole. An
  // 'h' is appended.
  EXPECT_EQ(PortAddressText(0x378), "378h");
  EXPECT_EQ(PortAddressText(0), "000h");
  EXPECT_EQ(PortAddressText(0xBC), "0BCh");
  EXPECT_EQ(PortAddressText(0xABCD), "ABCDh");
}

}  // namespace
}  // namespace lcdtest

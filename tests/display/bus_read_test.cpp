// Read cycles with the port's data lines switched to input (C5 set): the busy flag and address
// counter, and RAM data, as the controller drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/display/model_harness.h"

namespace display::test {
namespace {

using ::testing::IsEmpty;

constexpr uint16_t kData = 0x378;
constexpr uint16_t kControl = 0x37A;
// Default wiring: C0 clear raises E, C1 clear raises R/W (read), C2 set raises RS, C5 set: input.
constexpr uint8_t kWriteInstruction = 0x03;
constexpr uint8_t kWriteData = 0x07;
constexpr uint8_t kReadStatus = 0x21;
constexpr uint8_t kReadData = 0x25;
constexpr uint8_t kRaiseE = 0x01;  // cleared to raise E

void Strobe(VirtualDisplay& d, uint8_t idle, uint8_t byte) {
  d.Out32(kControl, idle);
  d.Out32(kData, byte);
  d.Out32(kControl, static_cast<uint8_t>(idle & ~kRaiseE));
  d.Out32(kControl, idle);
}

uint8_t Read(VirtualDisplay& d, uint8_t idle) {
  d.Out32(kControl, idle);
  d.Out32(kControl, static_cast<uint8_t>(idle & ~kRaiseE));
  const uint8_t value = d.Inp32(kData);
  d.Out32(kControl, idle);
  return value;
}

TEST(BusRead, BusyFlagAndAddressCounterThenRamData) {
  VirtualDisplay d({.geometry = {16, 2}, .fromPowerUp = false});
  Strobe(d, kWriteInstruction, 0x38);
  d.DelayReads(0x220, 40);
  Strobe(d, kWriteInstruction, 0x01);  // clear display: 1.52 ms busy
  EXPECT_EQ(Read(d, kReadStatus), 0x80);
  d.DelayReads(0x220, 1600);
  EXPECT_EQ(Read(d, kReadStatus), 0x00);
  for (const uint8_t c : {'A', 'B'}) {
    Strobe(d, kWriteData, c);
    d.DelayReads(0x220, 45);
  }
  EXPECT_EQ(Read(d, kReadStatus), 0x02);
  Strobe(d, kWriteInstruction, 0x80);
  d.DelayReads(0x220, 40);
  EXPECT_EQ(Read(d, kReadData), 'A');
  d.DelayReads(0x220, 45);
  EXPECT_EQ(Read(d, kReadData), 'B');  // a data read moves the address counter
  d.DelayReads(0x220, 45);
  EXPECT_EQ(Read(d, kReadStatus), 0x02);
  EXPECT_THAT(NominalWarnings(d), IsEmpty());
}

TEST(BusRead, AReadWhileThePortDrivesTheLinesIsContentionAndNotARead) {
  VirtualDisplay d({.geometry = {16, 2}, .fromPowerUp = false});
  d.Out32(kData, 0x5A);
  // A data read: the port reads its own byte back, and the address counter does not move.
  EXPECT_EQ(Read(d, kReadData & ~0x20), 0x5A);
  ASSERT_EQ(d.Warnings().size(), 1u);
  EXPECT_THAT(cli::WarningSentence(d.Warnings()[0]), ::testing::StartsWith("bus contention"));
  d.DelayReads(0x220, 45);
  EXPECT_EQ(Read(d, kReadStatus), 0x00);
}

TEST(BusRead, ContentionNamesTheControllerInTheReadCycle) {
  // E2 on C3 (inverted): 0x0D holds both E low with R/W high and the data lines driven; clearing
  // C3 raises E2 alone.
  VirtualDisplay d({.geometry = {40, 4}, .wiring = {0, 1, 2, 3}, .fromPowerUp = false});
  d.Out32(kData, 0x5A);
  for (const uint8_t control : {0x0D, 0x05, 0x0D}) d.Out32(kControl, control);
  ASSERT_EQ(d.Warnings().size(), 1u);
  EXPECT_EQ(d.Warnings()[0].kind, WarningKind::kBusContention);
  EXPECT_EQ(d.Warnings()[0].controller, 1);
}

}  // namespace
}  // namespace display::test

// The ppdev backend: which ioctl each register access becomes, checked through a recording device,
// and how it behaves against a port that works as the kernel's does.
#include "lcdtest/ppdev_port.h"

#include <sys/ioctl.h>  // the _IO macros linux/ppdev.h builds on
#include <linux/ppdev.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "lcdtest/port_writer.h"
#include "lcdtest/raw_port.h"
#include "tests/support/fake_parport.h"
#include "tests/support/temp_dir.h"

namespace lcdtest {
namespace {

using ::testing::ElementsAre;

struct Call {
  unsigned long request;
  int value;  // the byte written, or -1 for calls that carry none (reads, claims)
  bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Call& c) { return os << std::hex << c.request << ":" << c.value; }

// Keeps the calls it gets; data and control read back what was last written, status reads 0x78.
class FakeDevice : public PpdevDevice {
 public:
  explicit FakeDevice(std::vector<Call>& calls) : calls_(calls) {}
  bool failClaim = false;
  bool failReads = false;

  int Ioctl(unsigned long request, void* argument) override {
    auto* byte = static_cast<unsigned char*>(argument);
    const bool isWrite = request == PPWDATA || request == PPWCONTROL;
    calls_.push_back({request, isWrite ? *byte : request == PPDATADIR ? *static_cast<int*>(argument) : -1});
    if (request == PPCLAIM && failClaim) return errno = EBUSY, -1;
    if (failReads && !isWrite && request != PPCLAIM && request != PPRELEASE && request != PPDATADIR) {
      return errno = EIO, -1;
    }
    if (request == PPWDATA) data_ = *byte;
    if (request == PPWCONTROL) control_ = *byte;
    if (request == PPRDATA) *byte = data_;
    if (request == PPRCONTROL) *byte = control_;
    if (request == PPRSTATUS) *byte = 0x78;
    return 0;
  }

 private:
  std::vector<Call>& calls_;
  unsigned char data_ = 0;
  unsigned char control_ = 0;
};

TEST(PpdevPort, StrobeWriteBecomesControlDataAndStatusReadsOfTheDevice) {
  std::vector<Call> calls;
  PpdevPort io(std::make_unique<FakeDevice>(calls), 0x378);
  PortWriter writer(io);
  writer.BaseAddress = 0x378;
  writer.StrobeWrite(0x41, 0x0B, 0x0A, 1);
  EXPECT_THAT(calls, ElementsAre(Call{PPWCONTROL, 0x0B}, Call{PPWDATA, 0x41}, Call{PPRSTATUS, -1},
                                 Call{PPRSTATUS, -1}, Call{PPWCONTROL, 0x0A}, Call{PPRSTATUS, -1},
                                 Call{PPRSTATUS, -1}));
}

TEST(PpdevPort, BitFiveOfAControlValueBecomesTheDataDirectionAndOnlyTheLinesGoToPpwcontrol) {
  std::vector<Call> calls;
  PpdevPort io(std::make_unique<FakeDevice>(calls), 0x278);
  io.Out32(0x27A, 0xFF);
  io.Out32(0x27A, 0x2B);
  io.Out32(0x27A, 0x0B);
  // Inputs before the other bits change, outputs after.
  EXPECT_THAT(calls, ElementsAre(Call{PPDATADIR, 1}, Call{PPWCONTROL, 0x0F}, Call{PPWCONTROL, 0x0B},
                                 Call{PPWCONTROL, 0x0B}, Call{PPDATADIR, 0}));
}

TEST(PpdevPort, ReadsMapByRegisterAndAddressesOutsideThePortAreNotReached) {
  std::vector<Call> calls;
  PpdevPort io(std::make_unique<FakeDevice>(calls), 0x378);
  io.Out32(0x378, 0x55);
  io.Out32(0x37A, 0x04);
  EXPECT_EQ(io.Inp32(0x378), 0x55);
  EXPECT_EQ(io.Inp32(0x379), 0x78);
  EXPECT_EQ(io.Inp32(0x37A), 0x04);
  EXPECT_EQ(io.Inp32(0x220), 0x78);
  EXPECT_EQ(io.Inp32(0x3BC), 0xFF);
  io.Out32(0x379, 0x01);
  io.Out32(0x3BC, 0x01);
  EXPECT_THAT(calls, ElementsAre(Call{PPWDATA, 0x55}, Call{PPWCONTROL, 0x04}, Call{PPRDATA, -1},
                                 Call{PPRSTATUS, -1}, Call{PPRCONTROL, -1}, Call{PPRSTATUS, -1}));
}

TEST(PpdevPort, AFailedReadAnswersAnIdleBus) {
  std::vector<Call> calls;
  auto device = std::make_unique<FakeDevice>(calls);
  device->failReads = true;
  PpdevPort io(std::move(device), 0x378);
  io.Out32(0x378, 0x37);
  EXPECT_EQ(io.Inp32(0x378), 0xFF);
}

TEST(PpdevPort, TheProbeClaimsThePortAndReleasesItAfterwards) {
  std::vector<Call> calls;
  PpdevPort io(std::make_unique<FakeDevice>(calls), 0x378);
  PortWriter writer(io);
  EXPECT_TRUE(writer.ProbePort(0x378));
  // The first claim on the device is followed by the idle control value (E low, R/W write).
  EXPECT_THAT(calls, ElementsAre(Call{PPCLAIM, -1}, Call{PPWCONTROL, 0x03}, Call{PPWDATA, 0x37}, Call{PPRDATA, -1},
                                 Call{PPRELEASE, -1}));
  calls.clear();
  EXPECT_TRUE(writer.ProbePort(0x378));
  EXPECT_THAT(calls, ElementsAre(Call{PPCLAIM, -1}, Call{PPWDATA, 0x37}, Call{PPRDATA, -1}, Call{PPRELEASE, -1}))
      << "later claims find the kernel restoring what the port was left with";
}

TEST(PpdevPort, AFailedClaimIsReportedAndNotReleased) {
  std::vector<Call> calls;
  auto device = std::make_unique<FakeDevice>(calls);
  device->failClaim = true;
  {
    PpdevPort io(std::move(device), 0x378);
    PortWriter writer(io);
    EXPECT_FALSE(writer.ProbePort(0x378));
  }
  EXPECT_THAT(calls, ElementsAre(Call{PPCLAIM, -1}));
}

TEST(PpdevPort, ClosingAClaimedPortReleasesIt) {
  std::vector<Call> calls;
  {
    PpdevPort io(std::make_unique<FakeDevice>(calls), 0x378);
    EXPECT_TRUE(io.Claim());
  }
  EXPECT_THAT(calls, ElementsAre(Call{PPCLAIM, -1}, Call{PPWCONTROL, 0x03}, Call{PPRELEASE, -1}));
}

TEST(PpdevPort, OpeningTheDeviceFailsForAMissingFileAndClaimingFailsForAPlainOne) {
  test_support::TempDir dir;
  EXPECT_EQ(OpenPpdevDevice((dir.path() / "parport0").string()), nullptr);
  auto device = OpenPpdevDevice(dir.Write("parport0", "").string());
  ASSERT_NE(device, nullptr);
  PpdevPort io(std::move(device), 0x378);
  EXPECT_FALSE(io.Claim()) << "a plain file takes no PPCLAIM";
}

// Against a port that behaves as the kernel's: one FakeParport, another program's open device, ours.
class KernelPortTest : public ::testing::Test {
 protected:
  static constexpr std::chrono::milliseconds kTimeout{100};

  PpdevPort OurPort() {
    return PpdevPort(std::make_unique<test_support::FakePpdevDevice>(parport), 0x378,
                     [this] {
                       ++reopened;
                       return std::make_unique<test_support::FakePpdevDevice>(parport);
                     },
                     kTimeout);
  }

  test_support::FakeParport parport;
  test_support::FakePpdevDevice otherProgram{parport};
  int reopened = 0;
};

TEST_F(KernelPortTest, AClaimOnAPortHeldElsewhereIsGivenUpAfterTheTimeoutAndLeavesNoClaimBehind) {
  ASSERT_EQ(otherProgram.Ioctl(PPCLAIM, nullptr), 0);
  PpdevPort io = OurPort();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(io.Claim());
  EXPECT_GE(std::chrono::steady_clock::now() - start, kTimeout);

  // The kernel would hand the port to a claim still queued; ours was withdrawn, so it stays free.
  ASSERT_EQ(otherProgram.Ioctl(PPRELEASE, nullptr), 0);
  EXPECT_TRUE(parport.Free());
  EXPECT_TRUE(io.Claim()) << "the next claim opens the device again";
  EXPECT_EQ(reopened, 1);
  io.Release();
  EXPECT_TRUE(parport.Free());
}

TEST_F(KernelPortTest, AClaimWaitsForAHolderThatLetsGoWithinTheTimeout) {
  ASSERT_EQ(otherProgram.Ioctl(PPCLAIM, nullptr), 0);
  PpdevPort io(std::make_unique<test_support::FakePpdevDevice>(parport), 0x378, {}, std::chrono::seconds(10));
  std::thread holder([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    (void)otherProgram.Ioctl(PPRELEASE, nullptr);
  });
  EXPECT_TRUE(io.Claim());
  holder.join();
}

TEST_F(KernelPortTest, AfterTheFirstClaimThePinsHoldEnableLowAndAWriteCycle) {
  PpdevPort io = OurPort();
  ASSERT_TRUE(io.Claim());
  EXPECT_THAT(parport.ControlWrites(), ElementsAre(0x1C, 0x1C, 0x13))
      << "the kernel's start value twice (the second time enabling the interrupt), then ours";
  io.Out32(0x37A, 0x06);
  io.Release();
  ASSERT_TRUE(io.Claim());
  EXPECT_EQ(parport.Control(), 0x16) << "the kernel restores what we left, with the interrupt enabled";
}

// E high (C0 clear) with R/W at read (C1 clear) lets the display drive the data lines; the port must
// not drive them then (C5 clear) on the way between two values, or both drive the bus at once.
TEST_F(KernelPortTest, TurningTheDataLinesAroundNeverDrivesThemWhileTheDisplayMay) {
  const struct {
    const char* name;
    std::vector<uint8_t> writes;
  } cases[] = {
      {"back to outputs while E falls and R/W turns to write", {0x24, 0x03}},
      {"to inputs while E rises and R/W turns to read", {0x03, 0x24}},
      {"to inputs and back with RS changing too", {0x07, 0x20, 0x07}},
  };
  const auto bothDrive = [](uint8_t control) { return (control & 0x23) == 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeParport pins;
    PpdevPort io(std::make_unique<test_support::FakePpdevDevice>(pins), 0x378);
    ASSERT_TRUE(io.Claim());
    for (uint8_t value : c.writes) {
      const size_t before = pins.ControlWrites().size();
      io.Out32(0x37A, value);
      const std::vector<uint8_t>& states = pins.ControlWrites();
      ASSERT_GT(states.size(), before);
      EXPECT_EQ(states.back() & 0x2F, value & 0x2F) << "after writing " << int{value};
      for (size_t i = before; i + 1 < states.size(); ++i) {
        EXPECT_FALSE(bothDrive(states[i])) << std::hex << "on the way to " << int{value} << ": " << int{states[i]};
      }
    }
  }
}

// The same control values through /dev/port (a file standing in for the I/O space) and through
// ppdev must leave the same levels on the four control pins and the same data direction.
TEST_F(KernelPortTest, BothBackendsPutTheSameLevelsOnThePinsForEveryBitFivePattern) {
  const struct {
    const char* name;
    std::vector<uint8_t> writes;
  } cases[] = {
      {"bit 5 never set", {0x03, 0x06, 0x07}},
      {"bit 5 set turns the data lines into inputs", {0x03, 0x23}},
      {"bit 5 cleared again turns them back into outputs", {0x23, 0x2B, 0x0B}},
      {"every bit set and cleared", {0xFF, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    const auto ioSpace = dir.Write("port", std::string(0x400, '\0'));
    auto raw = RawPort::Open(ioSpace.string());
    ASSERT_NE(raw, nullptr);
    test_support::FakeParport pins;
    PpdevPort ppdev(std::make_unique<test_support::FakePpdevDevice>(pins), 0x378);
    ASSERT_TRUE(ppdev.Claim());
    for (uint8_t value : c.writes) {
      raw->Out32(0x37A, value);
      ppdev.Out32(0x37A, value);
      EXPECT_EQ(pins.Control() & 0x2F, raw->Inp32(0x37A) & 0x2F) << "after writing " << int{value};
    }
    EXPECT_EQ(pins.KernelWarnings(), 0) << "bit 5 never reaches PPWCONTROL";
    ppdev.Release();
  }
}

}  // namespace
}  // namespace lcdtest

// The ppdev backend: which ioctl each register access becomes, checked through a fake device.
#include "lcdtest/ppdev_port.h"

#include <sys/ioctl.h>  // the _IO macros linux/ppdev.h builds on
#include <linux/ppdev.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "lcdtest/port_writer.h"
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
    calls_.push_back({request, isWrite ? *byte : -1});
    if (request == PPCLAIM && failClaim) return errno = EBUSY, -1;
    if (failReads && !isWrite && request != PPCLAIM && request != PPRELEASE) return errno = EIO, -1;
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

TEST(PpdevPort, ControlValuesGoOutAsTheyAre) {
  std::vector<Call> calls;
  PpdevPort io(std::make_unique<FakeDevice>(calls), 0x278);
  io.Out32(0x27A, 0xFF);
  EXPECT_THAT(calls, ElementsAre(Call{PPWCONTROL, 0xFF}));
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
  EXPECT_THAT(calls, ElementsAre(Call{PPCLAIM, -1}, Call{PPWDATA, 0x37}, Call{PPRDATA, -1}, Call{PPRELEASE, -1}));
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
  EXPECT_THAT(calls, ElementsAre(Call{PPCLAIM, -1}, Call{PPRELEASE, -1}));
}

TEST(PpdevPort, OpeningTheDeviceFailsForAMissingFileAndClaimingFailsForAPlainOne) {
  test_support::TempDir dir;
  EXPECT_EQ(OpenPpdevDevice((dir.path() / "parport0").string()), nullptr);
  auto device = OpenPpdevDevice(dir.Write("parport0", "").string());
  ASSERT_NE(device, nullptr);
  PpdevPort io(std::move(device), 0x378);
  EXPECT_FALSE(io.Claim()) << "a plain file takes no PPCLAIM";
}

}  // namespace
}  // namespace lcdtest

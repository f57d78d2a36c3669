// The port session: start-up checks over fake /proc trees and ports, the advice chosen for a port
// that cannot be used, and the kernel port a --port device names.
#include "lcdtest/port_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "lcdtest/linux_port_platform.h"
#include "lcdtest/null_port.h"
#include "lcdtest/recording_port.h"
#include "tests/support/borrowed_port.h"
#include "tests/support/fake_parport.h"
#include "tests/support/temp_dir.h"

namespace lcdtest {
namespace {

using test_support::ReadTextFile;
using test_support::TempDir;

TEST(PortSession, StartFindsOpensAndProbesAndTellsWhatItFound) {
  // kRecording keeps the bytes written to it, kBusy reports the port as held, kForgetful reads
  // back FFh at 3BCh, and kNone opens a NullPort.
  enum Port { kRecording, kBusy, kForgetful, kNone };
  const struct {
    const char* name;
    std::optional<uint32_t> base;
    Port port;
    PortStatus status;
    std::vector<PortEvent> events;
  } cases[] = {
      {"a port that keeps the byte", 0x378, kRecording, PortStatus::kReady, {WriteEvent(0x378, 0x37), ReadEvent(0x378)}},
      {"no port in /proc", std::nullopt, kRecording, PortStatus::kNoPort, {}},
      {"a port held by another program is not touched", 0x378, kBusy, PortStatus::kBusy, {}},
      {"a port that does not keep the byte", 0x3BC, kForgetful, PortStatus::kNoAnswer,
       {WriteEvent(0x3BC, 0x37), ReadEvent(0x3BC)}},
      {"no backend", 0x378, kNone, PortStatus::kNoAccess, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir proc;
    // base-addr holds the base in decimal, with -1 as its second field.
    if (c.base) proc.Write("sys/dev/parport/parport0/base-addr", std::to_string(*c.base) + "\t-1\n");
    LinuxPortPlatform platform(proc.path());
    RecordingPort recording;
    recording.SetBusy(c.port == kBusy);
    if (c.port == kForgetful) recording.ForceReadValue(0x3BC, 0xFF);
    int opened = 0;
    // The opener counts its calls, so the test can check that it runs only when a base was found.
    PortSession session(platform, [&](int32_t) -> std::unique_ptr<PortIo> {
      ++opened;
      if (c.port == kNone) return std::make_unique<NullPort>();
      return std::make_unique<test_support::BorrowedPort>(recording);
    });
    EXPECT_EQ(session.Start(), c.status);
    EXPECT_EQ(session.Status(), c.status);
    EXPECT_EQ(session.Base(), static_cast<int32_t>(c.base.value_or(0)));
    EXPECT_EQ(opened, c.base ? 1 : 0);
    EXPECT_EQ(recording.Events(), c.events);
    EXPECT_FALSE(recording.Claimed()) << "the port is given back after the checks";
  }
}

TEST(PortSession, PlaysOnThePortItProbed) {
  TempDir proc;
  proc.Write("sys/dev/parport/parport1/base-addr", "632\t-1\n");
  // The platform is pointed at parport1 by name, so its base 632, which is 278h, is used.
  LinuxPortPlatform platform(proc.path(), "parport1");
  RecordingPort recording;
  PortSession session(platform, [&](int32_t) { return std::make_unique<test_support::BorrowedPort>(recording); });
  ASSERT_EQ(session.Start(), PortStatus::kReady);
  // Clears the probe's accesses, so only the play's accesses are compared.
  recording.ClearEvents();
  const std::string script = "0\n0B\n0A\n0\n0\n0\n0\n0\n0\nD41\n";
  session.Play(std::span(reinterpret_cast<const uint8_t*>(script.data()), script.size()));
  // The control writes go to base+2 = 27Ah around the data byte 41h at 278h. Each is followed by
  // one read of 0220, for delay 0.
  EXPECT_EQ(recording.Events(), (std::vector<PortEvent>{WriteEvent(0x27A, 0x0B), WriteEvent(0x278, 0x41),
                                                         ReadEvent(0x220), WriteEvent(0x27A, 0x0A), ReadEvent(0x220)}));
}

// Root on a machine where an LCD daemon holds parport0: the claim is given up, and /dev/port (which
// root could open) is left alone.
TEST(PortSession, APortHeldElsewhereIsReportedBusyWithinTheClaimTimeoutAndDevPortIsNotUsed) {
  TempDir proc;
  TempDir dev;
  proc.Write("sys/dev/parport/parport0/base-addr", "888\t1912\n");
  const auto ioSpace = dev.Write("port", std::string(0x400, '\0'));
  test_support::FakeParport parport;
  test_support::FakePpdevDevice daemon(parport);
  // The daemon holds the fake port's claim, so the session's own claim can only time out.
  ASSERT_EQ(daemon.Ioctl(PPCLAIM, nullptr), 0);

  SystemPortOptions options;
  options.procRoot = proc.path().string();
  options.devDir = dev.path().string();
  options.claimTimeout = std::chrono::milliseconds(50);
  options.openPpdev = [&](const std::string&) { return std::make_unique<test_support::FakePpdevDevice>(parport); };
  LinuxPortPlatform platform(proc.path());
  // The session opens the system port with these options, and the fake ppdev device is the one it
  // reaches.
  PortSession session(platform, [&](int32_t base) { return OpenSystemPort(base, options); });
  EXPECT_EQ(session.Start(), PortStatus::kBusy);
  // The writer keeps the busy ppdev backend, which is why the /dev/port file below stays all zero.
  EXPECT_EQ(session.Writer().Io().Name(), "ppdev");
  EXPECT_EQ(ReadTextFile(ioSpace), std::string(0x400, '\0'));

  // Once the daemon releases its claim the port must be free. A claim of the session's that was
  // still queued would hold it instead.
  ASSERT_EQ(daemon.Ioctl(PPRELEASE, nullptr), 0);
  EXPECT_TRUE(parport.Free()) << "no claim of ours is left queued";
}

TEST(ChooseAdvice, NamesTheOneThingToDo) {
  // Builds a PortAccess for /dev/parport0 with group lp and user ann, varying only whether the
  // device exists, is usable and lists the user in the group.
  const auto access = [](bool exists, bool usable, bool inGroup) {
    return PortAccess{"/dev/parport0", exists, usable, "lp", "ann", inGroup};
  };
  const struct {
    const char* name;
    PortStatus status;
    PortAccess access;
    PortAdvice advice;
  } cases[] = {
      {"no device: load ppdev", PortStatus::kNoAccess, access(false, false, false), PortAdvice::kLoadPpdev},
      {"not in the group: join it", PortStatus::kNoAccess, access(true, false, false), PortAdvice::kJoinGroup},
      {"in the group since this login: log in again", PortStatus::kNoAccess, access(true, false, true),
       PortAdvice::kLogInAgain},
      {"usable device, still no access", PortStatus::kNoAccess, access(true, true, true), PortAdvice::kUseDevice},
      {"busy", PortStatus::kBusy, access(true, true, true), PortAdvice::kFreePort},
      {"the byte is not kept", PortStatus::kNoAnswer, access(true, true, true), PortAdvice::kCheckPort},
      {"ready", PortStatus::kReady, access(true, true, true), PortAdvice::kNone},
  };
  // For kNoAccess the access picks the advice: a missing device, then a user outside the group,
  // then a user in the group but not in this login, then a usable device. Each other status maps
  // to its own advice.
  for (const auto& c : cases) EXPECT_EQ(ChooseAdvice(c.status, c.access), c.advice) << c.name;
}

TEST(InspectPortAccess, TellsAMissingDeviceFromOneThisProcessMayUse) {
  TempDir dev;
  // A path that does not exist is neither present nor usable.
  const PortAccess missing = InspectPortAccess((dev.path() / "parport0").string());
  EXPECT_FALSE(missing.deviceExists);
  EXPECT_FALSE(missing.deviceUsable);

  // An empty file created by this process stands in for the device.
  const auto device = dev.Write("parport0", "");
  const PortAccess present = InspectPortAccess(device.string());
  EXPECT_TRUE(present.deviceExists);
  EXPECT_TRUE(present.deviceUsable) << "the file is ours";
  EXPECT_FALSE(present.group.empty());
  EXPECT_TRUE(present.userInGroup) << "a file we made carries our own group";
}

TEST(KernelPortName, IsTheParportNameOfTheDevice) {
  TempDir dev;
  const auto real = dev.Write("parport1", "");
  // lcd is a link to parport1, so the name is taken from the link's target.
  std::filesystem::create_symlink(real, dev.path() / "lcd");
  EXPECT_EQ(KernelPortName("/dev/parport0"), "parport0");
  EXPECT_EQ(KernelPortName("/dev/parport12"), "parport12");
  EXPECT_EQ(KernelPortName((dev.path() / "lcd").string()), "parport1") << "a link is followed";
  // Names that are not parport followed only by digits give an empty string.
  EXPECT_EQ(KernelPortName("/dev/ttyS0"), "");
  EXPECT_EQ(KernelPortName("/dev/parport"), "");
  EXPECT_EQ(KernelPortName("/dev/parport1x"), "");
}

}  // namespace
}  // namespace lcdtest

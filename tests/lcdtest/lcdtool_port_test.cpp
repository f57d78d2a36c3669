// lcdtool port run in this process, so a port that behaves as the kernel's can be put behind it:
// a port held by another program, and the advice for a port that cannot be reached.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cli/port_access.h"
#include "tests/support/fake_parport.h"
#include "tests/support/temp_dir.h"

namespace cli {

// lcdtool's error line, caught here instead of going to standard error.
std::string printedError;
// Appends each message with its newline, so a run's whole error text can be compared at once.
// RunPort clears it first, because the string is a global shared by every test here.
void PrintSystemError(std::string_view message) { printedError += std::string(message) + "\n"; }

namespace {

using test_support::TempDir;

// Holds the exit status, the captured standard output and the collected error lines of one
// RunPortOn call.
struct PortRun {
  int status;
  std::string out;
  std::string err;
};

// Capture starts before RunPortOn and is read right after it, so only this run's output lands in
// out. The options are moved because RunPort takes them by value.
PortRun RunPort(const Args& args, lcdtest::SystemPortOptions options) {
  printedError.clear();
  testing::internal::CaptureStdout();
  const int status = RunPortOn(args, std::move(options));
  return {status, testing::internal::GetCapturedStdout(), printedError};
}

// Holds two temporary trees, passed as procRoot and devDir. The proc tree lists parport0 with
// base-addr 888 decimal, which is 378h. The dev tree starts empty, so it has no port file and no
// parport device.
struct FakeSystem {
  TempDir proc;
  TempDir dev;
  FakeSystem() { proc.Write("sys/dev/parport/parport0/base-addr", "888\t1912\n"); }
  lcdtest::SystemPortOptions Options() const {
    lcdtest::SystemPortOptions options;
    options.procRoot = proc.path().string();
    options.devDir = dev.path().string();
    return options;
  }
};

TEST(LcdtoolPortInProcess, AnotherProgramHoldingThePortIsReportedAfterTheClaimTimeout) {
  FakeSystem system;
  test_support::FakeParport parport;
  test_support::FakePpdevDevice daemon(parport);
  // The daemon's device takes the fake port's claim first, so the claim made through lcdtool's own
  // device has to wait out claimTimeout.
  ASSERT_EQ(daemon.Ioctl(PPCLAIM, nullptr), 0);
  lcdtest::SystemPortOptions options = system.Options();
  // A short timeout keeps the test fast, and the advice line repeats the same 50 ms figure.
  options.claimTimeout = std::chrono::milliseconds(50);
  // Each open returns a new device on the same fake port, so it competes with the daemon for one
  // claim.
  options.openPpdev = [&](const std::string&) { return std::make_unique<test_support::FakePpdevDevice>(parport); };

  const PortRun run = RunPort({}, options);
  // The ppdev backend is still named in the output and only the probe fails. Status 1 marks a
  // failed run, not a usage error.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "address: 378h\nbackend: ppdev (" + system.dev.path().string() + "/parport0)\nprobe: failed\n");
  EXPECT_EQ(run.err,
            "the parallel port at 378h is held by another program (a printer job, an LCD daemon); waited 50 ms "
            "for it: close that program and try again\n");
}

TEST(LcdtoolPortInProcess, WithoutAccessSaysInOneSentenceWhatToDo) {
  // Each case gives the PortAccess that inspectAccess returns. The fields are the device path,
  // exists, usable, group, user name and whether the user is listed in the group.
  const struct {
    const char* name;
    lcdtest::PortAccess access;
    std::string advice;
  } cases[] = {
      {"no ppdev device",
       {"/dev/parport0", false, false, "", "ann", false},
       "/dev/parport0 does not exist: load the ppdev module with 'sudo modprobe ppdev' (add ppdev to /etc/modules "
       "to have it at every start)"},
      {"a user outside the device's group",
       {"/dev/parport0", true, false, "lp", "ann", false},
       "ann is not in the group 'lp' that may use /dev/parport0: run 'sudo usermod -aG lp ann', then log in again"},
      {"a user added to the group since logging in",
       {"/dev/parport0", true, false, "lp", "ann", true},
       "ann is in the group 'lp' of /dev/parport0, but this login session is not yet: log out and in again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;  // no /dev/port, no device that opens: the "none" backend
    lcdtest::SystemPortOptions options = system.Options();
    // Opening ppdev never succeeds here, so the session ends with the none backend, and only then
    // is inspectAccess consulted.
    options.openPpdev = [](const std::string&) { return nullptr; };
    std::string inspected;
    // Records the device that is asked about. The advice text takes its path from the returned
    // PortAccess, which is why it says /dev/parport0 while inspected is the temporary path.
    options.inspectAccess = [&](const std::string& device) {
      inspected = device;
      return c.access;
    };
    const PortRun run = RunPort({}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "address: 378h\nbackend: none\nprobe: failed\n");
    EXPECT_EQ(run.err, "no access to the parallel port at 378h: " + c.advice + "\n");
    // The device inspected is parport0 under devDir, matching the kernel port found in the proc
    // tree.
    EXPECT_EQ(inspected, system.dev.path().string() + "/parport0");
  }
}

TEST(LcdtoolPortInProcess, PortChoosesTheKernelPortAndItsDevice) {
  FakeSystem system;
  // Adds a second kernel port whose base-addr 53248 decimal is D000h, the address printed below.
  system.proc.Write("sys/dev/parport/parport1/base-addr", "53248\t-1\n");
  test_support::FakeParport parport;
  std::string opened;
  lcdtest::SystemPortOptions options = system.Options();
  options.openPpdev = [&](const std::string& path) {
    opened = path;
    return std::make_unique<test_support::FakePpdevDevice>(parport);
  };
  const std::string device = system.dev.path().string() + "/parport1";
  // --port names parport1 by its path, so parport1's base is used instead of parport0's 378h.
  const PortRun run = RunPort({"--port", device}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "address: D000h\nbackend: ppdev (" + device + ")\nprobe: passed\n");
  EXPECT_EQ(opened, device);

  // A parport name with no entry in the proc tree is a failed run, status 1.
  const PortRun unknown = RunPort({"--port", system.dev.path().string() + "/parport2"}, options);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "no parallel port parport2 known to the kernel\n");
  // A path that is not a parport device is rejected as a usage error, status 2.
  EXPECT_EQ(RunPort({"--port", "/dev/ttyS0"}, options).status, 2) << "no parallel port device: a usage error";
}

}  // namespace
}  // namespace cli

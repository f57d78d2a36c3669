// Choosing the backend for the real port, on fake /proc and /dev trees.
#include "lcdtest/system_port.h"

#include <sys/ioctl.h>  // the _IO macros linux/ppdev.h builds on
#include <linux/ppdev.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lcdtest {
namespace {

using test_support::TempDir;

// A device that has a kernel port behind it (PPGETMODES answers) or not, recording the requests.
class ScriptedDevice : public PpdevDevice {
 public:
  // The request log is held by reference, so each test declares its vector before opening the
  // port, which lets the vector outlive the device the port may keep.
  ScriptedDevice(bool hasPort, std::vector<unsigned long>& requests) : hasPort_(hasPort), requests_(requests) {}
  int Ioctl(unsigned long request, void*) override {
    requests_.push_back(request);
    // Only PPGETMODES can fail, and only on a device built without a port: the comma expression
    // sets errno to ENODEV and then yields -1, as a failing ioctl does. Every other request
    // succeeds with 0.
    return request == PPGETMODES && !hasPort_ ? (errno = ENODEV, -1) : 0;
  }

 private:
  bool hasPort_;
  std::vector<unsigned long>& requests_;
};

// Two scratch directories serve as the proc root and the dev directory. Options points procRoot
// and devDir at them, so each lookup reads only these trees.
struct Trees {
  TempDir proc;
  TempDir dev;
  SystemPortOptions Options() const {
    SystemPortOptions options;
    options.procRoot = proc.path().string();
    options.devDir = dev.path().string();
    return options;
  }
};

// No parport0 file exists in the scratch dev tree, yet the hooked opener still returns a device.
// The backend is chosen with PPGETMODES as the only request sent, which is what "without claiming"
// checks.
TEST(OpenSystemPort, PicksPpdevWithoutClaimingWhenItsDeviceOpensAndHasAPortBehindIt) {
  Trees trees;
  trees.dev.Write("port", "");  // /dev/port would do too; ppdev comes first
  std::vector<unsigned long> requests;
  std::vector<std::string> opened;
  SystemPortOptions options = trees.Options();
  options.openPpdev = [&](const std::string& path) {
    opened.push_back(path);
    return std::make_unique<ScriptedDevice>(true, requests);
  };
  const auto io = OpenSystemPort(0x378, options);
  EXPECT_EQ(io->Name(), "ppdev");
  // With no proc entries, the device path falls back to parport0 under devDir.
  EXPECT_EQ(opened, std::vector<std::string>{(trees.dev.path() / "parport0").string()});
  EXPECT_EQ(requests, (std::vector<unsigned long>{PPGETMODES}));
}

// Each row gets fresh trees. Row one: the node exists but the opener returns null, so the result
// is none even though dev/port is there. Row two: the device opens but PPGETMODES fails, giving
// raw. Rows three and four depend only on dev/port.
TEST(OpenSystemPort, UsesDevPortOnlyWhenThereIsNoPpdevDeviceForThePort) {
  const struct {
    const char* name;
    bool deviceNode;
    bool ppdevOpens;
    bool hasPort;
    bool devPort;
    const char* backend;
  } cases[] = {
      {"a device node that does not open keeps root off /dev/port", true, false, false, true, "none"},
      {"a device without a kernel port behind it gives way to /dev/port", true, true, false, true, "raw"},
      {"no device gives way to /dev/port", false, false, false, true, "raw"},
      {"neither gives none", false, false, false, false, "none"},
  };
  for (const auto& c : cases) {
    Trees trees;
    if (c.devPort) trees.dev.Write("port", "");
    if (c.deviceNode) trees.dev.Write("parport0", "");
    std::vector<unsigned long> requests;
    SystemPortOptions options = trees.Options();
    options.openPpdev = [&](const std::string&) -> std::unique_ptr<PpdevDevice> {
      if (!c.ppdevOpens) return nullptr;
      return std::make_unique<ScriptedDevice>(c.hasPort, requests);
    };
    // The row's name goes into the failure message, so a mismatch says which case failed.
    EXPECT_EQ(OpenSystemPort(0x378, options)->Name(), c.backend) << c.name;
  }
}

// No openPpdev hook is set, so the default opener meets an empty plain file at dev/parport0. That
// file does not yield ppdev, and with no dev/port the result is none.
TEST(OpenSystemPort, WithTheRealDeviceCallsAPlainFileIsNoParallelPort) {
  Trees trees;
  trees.dev.Write("parport0", "");
  EXPECT_EQ(OpenSystemPort(0x378, trees.Options())->Name(), "none");
}

// base-addr values are decimal: 888 is 0x378, so 0x378 maps to parport1. 956 is 0x3BC, which gives
// parport0 by a match and by the fallback alike. 0x278 matches no entry and falls back to
// parport0. The default folder has no base-addr and matches nothing.
TEST(ParportDevicePath, ChoosesTheKernelPortWithThatBaseElseParportZero) {
  Trees trees;
  trees.proc.Write("sys/dev/parport/parport0/base-addr", "956\t-1\n");
  trees.proc.Write("sys/dev/parport/parport1/base-addr", "888\t1912\n");
  trees.proc.Write("sys/dev/parport/default/timeslice", "200\n");
  const SystemPortOptions options = trees.Options();
  EXPECT_EQ(ParportDevicePath(0x378, options), (trees.dev.path() / "parport1").string());
  EXPECT_EQ(ParportDevicePath(0x3BC, options), (trees.dev.path() / "parport0").string());
  EXPECT_EQ(ParportDevicePath(0x278, options), (trees.dev.path() / "parport0").string());
  SystemPortOptions chosen = options;
  // An explicit device path is returned as given, even though a proc entry matches 0x378.
  chosen.device = "/dev/parport3";
  EXPECT_EQ(ParportDevicePath(0x378, chosen), "/dev/parport3") << "the user's choice wins";
}

}  // namespace
}  // namespace lcdtest

// Choosing the backend for the real port, on fake /proc and /dev trees.
#include "lcdtest/system_port.h"

#include <sys/ioctl.h>  // the _IO macros linux/ppdev.h builds on
#include <linux/ppdev.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lcdtest {
namespace {

using test_support::TempDir;

// A device whose claim succeeds or fails as told, recording the requests it gets.
class ScriptedDevice : public PpdevDevice {
 public:
  ScriptedDevice(bool claimWorks, std::vector<unsigned long>& requests) : claimWorks_(claimWorks), requests_(requests) {}
  int Ioctl(unsigned long request, void*) override {
    requests_.push_back(request);
    return request == PPCLAIM && !claimWorks_ ? -1 : 0;
  }

 private:
  bool claimWorks_;
  std::vector<unsigned long>& requests_;
};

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

TEST(OpenSystemPort, PicksPpdevWhenItsDeviceOpensAndClaimsAndGivesTheClaimBack) {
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
  EXPECT_EQ(opened, std::vector<std::string>{(trees.dev.path() / "parport0").string()});
  EXPECT_EQ(requests, (std::vector<unsigned long>{PPCLAIM, PPRELEASE}));
}

TEST(OpenSystemPort, FallsBackToDevPortThenToNone) {
  const struct {
    const char* name;
    bool ppdevOpens;
    bool claimWorks;
    bool devPort;
    const char* backend;
  } cases[] = {
      {"a device that cannot be claimed gives way to /dev/port", true, false, true, "raw"},
      {"no device gives way to /dev/port", false, false, true, "raw"},
      {"neither gives none", false, false, false, "none"},
      {"an unclaimable device and no /dev/port give none", true, false, false, "none"},
  };
  for (const auto& c : cases) {
    Trees trees;
    if (c.devPort) trees.dev.Write("port", "");
    std::vector<unsigned long> requests;
    SystemPortOptions options = trees.Options();
    options.openPpdev = [&](const std::string&) -> std::unique_ptr<PpdevDevice> {
      if (!c.ppdevOpens) return nullptr;
      return std::make_unique<ScriptedDevice>(c.claimWorks, requests);
    };
    EXPECT_EQ(OpenSystemPort(0x378, options)->Name(), c.backend) << c.name;
  }
}

TEST(OpenSystemPort, WithTheRealDeviceCallsAPlainFileIsNoParallelPort) {
  Trees trees;
  trees.dev.Write("parport0", "");
  EXPECT_EQ(OpenSystemPort(0x378, trees.Options())->Name(), "none");
}

TEST(ParportDevicePath, ChoosesTheKernelPortWithThatBaseElseParportZero) {
  Trees trees;
  trees.proc.Write("sys/dev/parport/parport0/base-addr", "956\t-1\n");
  trees.proc.Write("sys/dev/parport/parport1/base-addr", "888\t1912\n");
  trees.proc.Write("sys/dev/parport/default/timeslice", "200\n");
  const SystemPortOptions options = trees.Options();
  EXPECT_EQ(ParportDevicePath(0x378, options), (trees.dev.path() / "parport1").string());
  EXPECT_EQ(ParportDevicePath(0x3BC, options), (trees.dev.path() / "parport0").string());
  EXPECT_EQ(ParportDevicePath(0x278, options), (trees.dev.path() / "parport0").string());
}

}  // namespace
}  // namespace lcdtest

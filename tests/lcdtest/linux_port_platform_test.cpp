// The Linux platform against a fake /proc tree.
#include "lcdtest/linux_port_platform.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/temp_dir.h"

namespace lcdtest {
namespace {

using test_support::TempDir;

// parport0's entry, read relative to the root passed to the platform's constructor.
constexpr const char* kBaseAddr = "sys/dev/parport/parport0/base-addr";

TEST(LinuxPortPlatform, FindsTheBaseOfTheKernelsFirstParallelPort) {
  const struct {
    const char* name;
    const char* file;  // nullptr: no parport0
    // base-addr's first number, in decimal, is the base: 888 is 378h, 956 is 3BCh, 53248 is D000h,
    // and a lone 632 is 278h. A missing, empty or non-numeric file gives 0.
    int32_t base;
  } cases[] = {
      {"the first number of base-addr is the base", "888\t1912\n", 0x378},
      {"another port address", "956\t-1\n", 0x3BC},
      {"a PCI card's address", "53248\t53256\n", 0xD000},
      {"a lone number", "632", 0x278},
      {"no parport0", nullptr, 0},
      {"an unreadable base-addr", "none\n", 0},
      {"an empty base-addr", "", 0},
  };
  for (const auto& c : cases) {
    TempDir root;
    if (c.file) root.Write(kBaseAddr, c.file);
    LinuxPortPlatform platform(root.path());
    EXPECT_EQ(FindPortBase(platform), c.base) << c.name;
  }
}

TEST(LinuxPortPlatform, OnlyParportZeroCounts) {
  TempDir root;
  root.Write("sys/dev/parport/parport1/base-addr", "888\t1912\n");
  LinuxPortPlatform platform(root.path());
  // A port present only as parport1 is not found by a platform built from just a root.
  EXPECT_EQ(FindPortBase(platform), 0);
}

TEST(LinuxPortPlatform, AnswersAsTheNtFamilyWithAFullResourceDescriptor) {
  TempDir root;
  root.Write(kBaseAddr, "888\t1912\n");
  LinuxPortPlatform platform(root.path());
  // The version's high bit is clear, which makes FindPortBase take the registry route rather than
  // read the BIOS word.
  EXPECT_EQ(platform.GetVersion() & 0x80000000u, 0u);

  // 50 bytes, the buffer size that FindPortBase asks with.
  std::array<uint8_t, 50> buffer{};
  const RegistryValueInfo info = platform.ReadRegistryValue(ParallelControllerKey(0), "Configuration Data", buffer);
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.type, kRegFullResourceDescriptor);
  EXPECT_GE(info.size, 22u);
  EXPECT_LE(info.size, 50u);
  // Bytes 20 and 21 hold the base with the low byte first: 78h, then 03h, for 378h.
  EXPECT_EQ(buffer[20], 0x78);
  EXPECT_EQ(buffer[21], 0x03);
  EXPECT_EQ(buffer[16], 1) << "the first range is an I/O port range";

  // Registry names do not depend on case.
  EXPECT_TRUE(platform.ReadRegistryValue("\\hardware\\description\\system\\multifunctionadapter\\0\\"
                                         "parallelcontroller\\0",
                                         "configuration data", buffer)
                  .found);
}

TEST(LinuxPortPlatform, FindsNothingElse) {
  TempDir root;
  root.Write(kBaseAddr, "888\t1912\n");
  LinuxPortPlatform platform(root.path());
  std::array<uint8_t, 50> buffer{};
  EXPECT_FALSE(platform.ReadRegistryValue(ParallelControllerKey(1), "Configuration Data", buffer).found);
  EXPECT_FALSE(platform.ReadRegistryValue(ParallelControllerKey(10), "Configuration Data", buffer).found);
  // Only the Configuration Data value of ParallelController 0 is answered. Other adapters, value
  // names and keys are not found, and the BIOS word reads 0.
  EXPECT_FALSE(platform.ReadRegistryValue(ParallelControllerKey(0), "Identifier", buffer).found);
  EXPECT_FALSE(platform.ReadRegistryValue("\\HARDWARE\\DESCRIPTION\\System", "Configuration Data", buffer).found);
  EXPECT_EQ(platform.ReadBiosDataWord(8), 0);
}

}  // namespace
}  // namespace lcdtest

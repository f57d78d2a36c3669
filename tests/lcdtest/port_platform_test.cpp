// FindPortBase against an in-memory registry and BIOS data area.
#include "lcdtest/port_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lcdtest {
namespace {

// One stored registry value, made of its type and raw bytes; the type defaults to a full resource
// descriptor.
struct StoredValue {
  uint32_t type = kRegFullResourceDescriptor;
  std::vector<uint8_t> data;
};

// A value of `size` bytes whose bytes 20 and 21 hold the address (when it is long enough).
StoredValue PortValue(uint16_t address, size_t size = 32, uint32_t type = kRegFullResourceDescriptor) {
  // The filler byte 0xEE fills every position except the address, so a base can only come from
  // bytes 20 and 21.
  StoredValue value{type, std::vector<uint8_t>(size, 0xEE)};
  // The address is stored low byte first: 0x378 puts 78h at byte 20 and 03h at byte 21. A value of
  // 21 bytes keeps only the low byte, and a shorter one keeps neither.
  if (size > 20) value.data[20] = static_cast<uint8_t>(address);
  if (size > 21) value.data[21] = static_cast<uint8_t>(address >> 8);
  return value;
}

// Stands in for the registry and the BIOS data area. It records every key, buffer size and BIOS
// offset asked for, so tests can check what FindPortBase reads as well as what it returns.
class FakePlatform : public PortPlatform {
 public:
  // The high bit is clear, so FindPortBase uses the registry. Tests set that bit to make it read
  // the BIOS word instead.
  uint32_t version = 0x0A280105;
  uint16_t biosWord = 0;
  std::map<int, StoredValue> adapters;  // "Configuration Data" of adapter N's parallel controller

  std::vector<std::string> keysAsked;
  std::vector<size_t> bufferSizes;
  std::vector<uint16_t> biosOffsets;

  uint32_t GetVersion() override { return version; }
  uint16_t ReadBiosDataWord(uint16_t offset) override {
    biosOffsets.push_back(offset);
    return biosWord;
  }
  RegistryValueInfo ReadRegistryValue(std::string_view keyPath, std::string_view valueName,
                                      std::span<uint8_t> buffer) override {
    keysAsked.emplace_back(keyPath);
    bufferSizes.push_back(buffer.size());
    if (valueName != "Configuration Data") return {};
    for (const auto& [index, value] : adapters) {
      if (keyPath != ParallelControllerKey(index)) continue;
      // Data is copied only when it is non-empty and fits. The reported size is the full length
      // either way, so a value longer than the buffer reports a size above it and leaves the
      // buffer untouched.
      if (!value.data.empty() && value.data.size() <= buffer.size()) {
        std::memcpy(buffer.data(), value.data.data(), value.data.size());
      }
      // The answer holds found, type and size, in that order.
      return {true, value.type, static_cast<uint32_t>(value.data.size())};
    }
    return {};
  }
};

TEST(FindPortBase, TakesBytesTwentyAndTwentyOneOfTheHighestAdapterThatDescribesAPort) {
  // Adapters 0 to 20 are searched, and the highest one with a value of 22 to 50 bytes gives the
  // base. This holds for full resource, binary and multi-string types alike, while empty or
  // 21-byte values are passed over.
  const struct {
    const char* name;
    std::map<int, StoredValue> adapters;
    int32_t base;
  } cases[] = {
      {"missing keys for every index give 0", {}, 0},
      {"one adapter gives its address", {{0, PortValue(0x378)}}, 0x378},
      {"the highest index wins", {{0, PortValue(0x378)}, {2, PortValue(0x3BC)}}, 0x3BC},
      {"the last index, 20, is read", {{0, PortValue(0x378)}, {20, PortValue(0x278)}}, 0x278},
      {"index 21 is not read", {{0, PortValue(0x378)}, {21, PortValue(0x278)}}, 0x378},
      {"a high byte of zero gives a two-digit address", {{0, PortValue(0xBC)}}, 0xBC},
      {"a value of exactly 50 bytes is read", {{0, PortValue(0x378, 50)}}, 0x378},
      {"a value of exactly 22 bytes is read", {{0, PortValue(0x378, 22)}}, 0x378},
      {"a binary value is read", {{0, PortValue(0x278, 32, kRegBinary)}}, 0x278},
      {"a multi-string value is read", {{0, PortValue(0x278, 32, 7)}}, 0x278},
      {"an empty value is skipped", {{0, PortValue(0x378)}, {1, PortValue(0, 0)}}, 0x378},
      {"a value shorter than 22 bytes is skipped", {{0, PortValue(0x378)}, {1, PortValue(0x278, 21)}}, 0x378},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.adapters = c.adapters;
    EXPECT_EQ(FindPortBase(platform), c.base) << c.name;
  }
}

TEST(FindPortBase, AsksEveryAdapterKeyInOrderWithAFiftyByteBuffer) {
  FakePlatform platform;
  (void)FindPortBase(platform);
  // One key is asked for each adapter index from 0 to 20, in rising order, even when no adapter
  // exists.
  ASSERT_EQ(platform.keysAsked.size(), 21u);
  EXPECT_EQ(platform.keysAsked[0], "\\HARDWARE\\DESCRIPTION\\System\\MultifunctionAdapter\\0\\ParallelController\\0");
  EXPECT_EQ(platform.keysAsked[20], "\\HARDWARE\\DESCRIPTION\\System\\MultifunctionAdapter\\20\\ParallelController\\0");
  for (const size_t size : platform.bufferSizes) EXPECT_EQ(size, 50u);
  EXPECT_TRUE(platform.biosOffsets.empty()) << "the NT family has no BIOS data area to read";
}

TEST(FindPortBase, RaisesForValuesThatCannotHoldTheResources) {
  const struct {
    const char* name;
    // A value of 51 bytes, or one of string, expandable string or DWORD type, ends the search at
    // once with RegistryError.
    StoredValue value;
  } cases[] = {
      {"a value of 51 bytes", PortValue(0x378, 51)},
      {"a string value", PortValue(0x378, 32, kRegSz)},
      {"an expandable string value", PortValue(0x378, 32, kRegExpandSz)},
      {"a DWORD value", PortValue(0x378, 4, kRegDword)},
      {"an empty DWORD value", PortValue(0x378, 0, kRegDword)},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    // Adapters 0 and 2 hold valid values on either side of the bad one. Seeing exactly two keys
    // asked shows the search stopped at adapter 1 without reaching adapter 2.
    platform.adapters = {{0, PortValue(0x278)}, {1, c.value}, {2, PortValue(0x3BC)}};
    try {
      (void)FindPortBase(platform);
      ADD_FAILURE() << c.name << " raised nothing";
    } catch (const RegistryError& e) {
      EXPECT_STREQ(e.what(), "Invalid data type for 'Configuration Data'") << c.name;
      EXPECT_EQ(platform.keysAsked.size(), 2u) << c.name << ": the search stops at once";
    }
  }
}

TEST(FindPortBase, TheNinetyFiveFamilyReadsTheBiosWordInstead) {
  const struct {
    uint32_t version;
    uint16_t biosWord;
    int32_t base;
  } cases[] = {{0x80000000u, 0x378, 0x378}, {0xC0000A04u, 0x278, 0x278}, {0x80000000u, 0, 0}};
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.version = c.version;
    platform.biosWord = c.biosWord;
    platform.adapters = {{0, PortValue(0x3BC)}};
    EXPECT_EQ(FindPortBase(platform), c.base);
    EXPECT_EQ(platform.biosOffsets, std::vector<uint16_t>{8});
    EXPECT_TRUE(platform.keysAsked.empty());
  }
}

}  // namespace
}  // namespace lcdtest

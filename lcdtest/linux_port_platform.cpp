// LinuxPortPlatform: a kernel port's base address as a full resource descriptor.
//
// Layout of the descriptor built (little-endian):
//   offset  size  field
//   0       4     interface type (1: ISA)
//   4       4     bus number
//   8       2     version of the partial list
//   10      2     revision of the partial list
//   12      4     count of partial descriptors (1)
//   16      1     resource type (1: I/O port range)
//   17      1     share disposition (1: device exclusive)
//   18      2     flags (1: I/O space)
//   20      8     start address        <- bytes 20 and 21 are what FindPortBase reads
//   28      4     length (8 registers)
#include "lcdtest/linux_port_platform.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lcdtest/parport_proc.h"

namespace lcdtest {
namespace {

constexpr uint32_t kNtFamilyVersion = 0x0A280105;  // bit 31 clear
constexpr size_t kDescriptorSize = 32;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

void PutLittleEndian(std::array<uint8_t, kDescriptorSize>& bytes, size_t offset, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, kDescriptorSize> PortRangeDescriptor(uint32_t base) {
  std::array<uint8_t, kDescriptorSize> bytes{};
  PutLittleEndian(bytes, 0, 1, 4);      // ISA
  PutLittleEndian(bytes, 12, 1, 4);     // one partial descriptor
  bytes[16] = 1;                        // I/O port range
  bytes[17] = 1;                        // device exclusive
  PutLittleEndian(bytes, 18, 1, 2);     // I/O space
  PutLittleEndian(bytes, 20, base, 8);  // start address
  PutLittleEndian(bytes, 28, 8, 4);     // length
  return bytes;
}

}  // namespace

uint32_t LinuxPortPlatform::GetVersion() { return kNtFamilyVersion; }

uint16_t LinuxPortPlatform::ReadBiosDataWord(uint16_t) { return 0; }

RegistryValueInfo LinuxPortPlatform::ReadRegistryValue(std::string_view keyPath, std::string_view valueName,
                                                       std::span<uint8_t> buffer) {
  // Registry names compare without regard to case.
  if (!EqualsIgnoringCase(keyPath, ParallelControllerKey(0)) || !EqualsIgnoringCase(valueName, kConfigurationData)) {
    return {};
  }
  const std::optional<uint32_t> base = ReadParportBase(root_, port_);
  if (!base) return {};
  const auto descriptor = PortRangeDescriptor(*base);
  if (descriptor.size() <= buffer.size()) std::memcpy(buffer.data(), descriptor.data(), descriptor.size());
  return {true, kRegFullResourceDescriptor, static_cast<uint32_t>(descriptor.size())};
}

}  // namespace lcdtest

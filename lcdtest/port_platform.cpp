// FindPortBase: the BIOS data area on the 95/98/Me family, the registry's adapter keys elsewhere.
#include "lcdtest/port_platform.h"

#include <array>

namespace lcdtest {

RegistryError::RegistryError(std::string_view valueName)
    : std::runtime_error("Invalid data type for '" + std::string(valueName) + "'") {}

std::string ParallelControllerKey(int index) {
  return "\\HARDWARE\\DESCRIPTION\\System\\MultifunctionAdapter\\" + std::to_string(index) +
         "\\ParallelController\\0";
}

int32_t FindPortBase(PortPlatform& platform) {
  if (platform.GetVersion() & 0x80000000u) return platform.ReadBiosDataWord(kBiosFirstParallelPort);

  int32_t result = 0;
  for (int index = 0; index < kAdapterKeyCount; ++index) {
    std::array<uint8_t, kConfigurationBufferSize> buffer{};
    const RegistryValueInfo info =
        platform.ReadRegistryValue(ParallelControllerKey(index), kConfigurationData, buffer);
    if (!info.found) continue;
    if (info.size > buffer.size() || info.type == kRegSz || info.type == kRegExpandSz || info.type == kRegDword) {
      throw RegistryError(kConfigurationData);
    }
    // A shorter value leaves the address bytes unfilled: it describes no port we can use.
    if (info.size < kBaseAddressOffset + 2) continue;
    result = buffer[kBaseAddressOffset + 1] * 256 + buffer[kBaseAddressOffset];
  }
  return result;
}

}  // namespace lcdtest

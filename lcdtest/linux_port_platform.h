// The platform under Linux: the kernel's first parallel port dressed as the registry value that
// describes a parallel controller, so FindPortBase runs unchanged.
#pragma once

#include <filesystem>

#include "lcdtest/port_platform.h"

namespace lcdtest {

class LinuxPortPlatform : public PortPlatform {
 public:
  // root: where procfs is mounted; tests pass a fake tree.
  explicit LinuxPortPlatform(std::filesystem::path root = "/proc") : root_(std::move(root)) {}

  // Bit 31 clear: answers as the NT family, so the registry is asked.
  uint32_t GetVersion() override;
  // No BIOS data area is reachable: 0, no port.
  uint16_t ReadBiosDataWord(uint16_t offset) override;
  // Knows one value: "Configuration Data" of adapter 0's parallel controller, a full resource
  // descriptor (type 9, 32 bytes) whose first range starts at parport0's base address.
  // Everything else, and that value when there is no parport0, does not exist.
  RegistryValueInfo ReadRegistryValue(std::string_view keyPath, std::string_view valueName,
                                      std::span<uint8_t> buffer) override;

 private:
  std::filesystem::path root_;
};

}  // namespace lcdtest

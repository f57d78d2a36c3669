// The platform under Linux: the kernel's first parallel port (or the one the user chose) dressed as
// the registry value that describes a parallel controller, so FindPortBase runs unchanged.
#pragma once

#include <filesystem>
#include <string>

#include "lcdtest/port_platform.h"

namespace lcdtest {

class LinuxPortPlatform : public PortPlatform {
 public:
  // root: where procfs is mounted; tests pass a fake tree. port: the kernel's name of the port.
  explicit LinuxPortPlatform(std::filesystem::path root = "/proc", std::string port = "parport0")
      : root_(std::move(root)), port_(std::move(port)) {}

  // Bit 31 clear: answers as the NT family, so the registry is asked.
  uint32_t GetVersion() override;
  // No BIOS data area is reachable: 0, no port.
  uint16_t ReadBiosDataWord(uint16_t offset) override;
  // Knows one value: "Configuration Data" of adapter 0's parallel controller, a full resource
  // descriptor (type 9, 32 bytes) whose first range starts at the port's base address.
  // Everything else, and that value when the kernel has no such port, does not exist.
  RegistryValueInfo ReadRegistryValue(std::string_view keyPath, std::string_view valueName,
                                      std::span<uint8_t> buffer) override;

 private:
  std::filesystem::path root_;
  std::string port_;
};

}  // namespace lcdtest

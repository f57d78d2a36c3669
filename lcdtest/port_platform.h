// Finding the parallel port's base address from what the operating system says about it.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lcdtest {

// Registry value types that matter here.
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegFullResourceDescriptor = 9;

// The value that describes a parallel controller's resources, and the buffer it is read into.
inline constexpr std::string_view kConfigurationData = "Configuration Data";
inline constexpr size_t kConfigurationBufferSize = 50;
// Bytes 20 and 21 of a full resource descriptor: the low half of the first range's start address.
inline constexpr size_t kBaseAddressOffset = 20;
// Number of multifunction adapter keys looked at (0 to 20).
inline constexpr int kAdapterKeyCount = 21;
// Offset in the BIOS data area (segment 0x40) of the first parallel port's base address.
inline constexpr uint16_t kBiosFirstParallelPort = 8;

// What a registry read found.
struct RegistryValueInfo {
  bool found = false;  // false when the key or the value does not exist
  uint32_t type = 0;
  uint32_t size = 0;   // the value's full size, even when it did not fit the buffer
};

// The operating system, as far as finding the port needs it.
class PortPlatform {
 public:
  virtual ~PortPlatform() = default;

  // The version word; bit 31 set means the Windows 95/98/Me family.
  [[nodiscard]] virtual uint32_t GetVersion() = 0;
  // The 16-bit word at offset of the BIOS data area; asked only of the 95/98/Me family.
  [[nodiscard]] virtual uint16_t ReadBiosDataWord(uint16_t offset) = 0;
  // Reads a value of a key under HKEY_LOCAL_MACHINE (opened read-only, closed again) into buffer;
  // the data is copied only when it fits.
  [[nodiscard]] virtual RegistryValueInfo ReadRegistryValue(std::string_view keyPath, std::string_view valueName,
                                                            std::span<uint8_t> buffer) = 0;
};

// A "Configuration Data" value of a type or size that cannot hold the resources:
// "Invalid data type for 'Configuration Data'".
class RegistryError : public std::runtime_error {
 public:
  explicit RegistryError(std::string_view valueName);
};

// "\HARDWARE\DESCRIPTION\System\MultifunctionAdapter\<index>\ParallelController\0".
[[nodiscard]] std::string ParallelControllerKey(int index);

// The base I/O address of the first parallel port, or 0 when none is found. On the NT family every
// adapter key is read and the highest index that describes a port wins; a value shorter than the
// 22 bytes that reach the address is skipped. Raises RegistryError for a value of a string or DWORD
// type or larger than 50 bytes.
[[nodiscard]] int32_t FindPortBase(PortPlatform& platform);

}  // namespace lcdtest

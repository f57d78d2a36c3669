// Picks the way to reach the real port: ppdev for the `lp` group, /dev/port for root, else none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lcdtest/port_io.h"
#include "lcdtest/ppdev_port.h"

namespace lcdtest {

struct SystemPortOptions {
  std::string procRoot = "/proc";
  std::string devDir = "/dev";
  // Opens a ppdev device; replaced in tests.
  std::function<std::unique_ptr<PpdevDevice>(const std::string&)> openPpdev = OpenPpdevDevice;
};

// The ppdev device of the port at base: <devDir>/parportN for the first parportN whose base-addr is
// base, else <devDir>/parport0.
[[nodiscard]] std::string ParportDevicePath(int32_t base, const SystemPortOptions& options = {});

// The port at base through ppdev when its device can be opened and claimed (it is released again at
// once), else through /dev/port when that opens for writing, else the "none" backend. Accesses
// through ppdev are mapped by register, so base must be the address FindPortBase found.
[[nodiscard]] std::unique_ptr<PortIo> OpenSystemPort(int32_t baseAddress);
[[nodiscard]] std::unique_ptr<PortIo> OpenSystemPort(int32_t baseAddress, const SystemPortOptions& options);

}  // namespace lcdtest

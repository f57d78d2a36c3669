// Picks the way to reach the real port: ppdev for the `lp` group, /dev/port for root when the port
// has no ppdev device, else none.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lcdtest/port_io.h"
#include "lcdtest/ppdev_port.h"

namespace lcdtest {

// What the system says about reaching a port through its ppdev device, for advice to the user.
struct PortAccess {
  std::string device;         // e.g. /dev/parport0
  bool deviceExists = false;  // the ppdev module is loaded and the port known to it
  bool deviceUsable = false;  // this process may open it for reading and writing
  std::string group;          // the device's group, "lp" on Debian
  std::string user;           // this process's login name
  bool userInGroup = false;   // the group database lists the user (a new login would have it)
};

// Looks at the device: its existence, permissions, group, and the user's groups.
[[nodiscard]] PortAccess InspectPortAccess(const std::string& device);

struct SystemPortOptions {
  std::string procRoot = "/proc";
  std::string devDir = "/dev";
  // The ppdev device chosen by the user (--port /dev/parportN); empty: the port found at base.
  std::string device;
  // Opens a ppdev device; replaced in tests.
  std::function<std::unique_ptr<PpdevDevice>(const std::string&)> openPpdev = OpenPpdevDevice;
  std::chrono::milliseconds claimTimeout = kClaimTimeout;
  // Looks at the ppdev device for advice; replaced in tests.
  std::function<PortAccess(const std::string&)> inspectAccess = InspectPortAccess;
};

// The ppdev device of the port at base: the chosen device when there is one, else <devDir>/parportN
// for the first parportN whose base-addr is base, else <devDir>/parport0.
[[nodiscard]] std::string ParportDevicePath(int32_t base, const SystemPortOptions& options = {});

// The port at base through ppdev when its device opens and has a port behind it (PPGETMODES, which
// needs no claim), else, when there is no such device, through /dev/port when that opens for
// writing, else the "none" backend. A ppdev device that exists but does not open gives "none": the
// kernel arbitrates the port, and /dev/port would write behind its back. Nothing is claimed here; a
// busy port shows at the first claim. Accesses through ppdev are mapped by register, so base must
// be the port's address.
[[nodiscard]] std::unique_ptr<PortIo> OpenSystemPort(int32_t baseAddress);
[[nodiscard]] std::unique_ptr<PortIo> OpenSystemPort(int32_t baseAddress, const SystemPortOptions& options);

}  // namespace lcdtest

// Finding, opening and probing the real parallel port, shared by lcdtool port and play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "lcdtest/port_io.h"
#include "lcdtest/system_port.h"

namespace cli {

enum class PortOption { kNone, kTaken, kMissingValue };

// Takes "--proc DIR" or "--dev DIR" at args[i], moving i onto the value (for tests on fake trees).
PortOption ParsePortOption(const Args& args, size_t& i, lcdtest::SystemPortOptions& options);

// What the start-up finds out about the port: its address, the backend and the probe.
struct PortCheck {
  int32_t base = 0;                      // 0: no port found
  std::unique_ptr<lcdtest::PortIo> io;   // null when there is no port
  std::string device;                    // what the backend goes through, e.g. /dev/parport0
  bool probed = false;                   // the data register kept the probe's byte
};

// Finds the base address (which may raise the registry error), opens the backend and probes.
[[nodiscard]] PortCheck CheckPort(const lcdtest::SystemPortOptions& options);

// Why the port cannot be used, or an empty text when it can.
[[nodiscard]] std::string PortProblem(const PortCheck& check);

}  // namespace cli

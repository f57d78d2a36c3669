// Strobed byte writes and busy-wait pauses on the parallel port; the only code that touches hardware.
#pragma once

#include <cstdint>

#include "lcdtest/port_io.h"

namespace lcdtest {

// Fixed I/O address read (and discarded) to make a pause.
inline constexpr uint16_t kDelayPort = 0x220;

// Two control-register bytes that frame one strobed byte write.
struct ControlPair {
  uint8_t Before = 0;
  uint8_t After = 0;
};

class PortWriter {
 public:
  explicit PortWriter(PortIo& io) : io_(io) {}

  // The port's base I/O address; 0 means no port was found. Set once at start-up.
  int32_t BaseAddress = 0;

  // Writes 0x37 to the data register and reads it back.
  [[nodiscard]] bool ProbePort(int32_t base);
  void StrobeWrite(int32_t value, uint8_t before, uint8_t after, int32_t delayCount);
  void PortDelay(int32_t count);

  PortIo& Io() { return io_; }

 private:
  PortIo& io_;
};

}  // namespace lcdtest

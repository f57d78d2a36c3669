// Strobed byte writes and busy-wait pauses on the parallel port; the only code that touches hardware.
//
// Registers used, addressed from the port's base (16-bit arithmetic, so base 0xFFFF puts the
// control register at 0x0001):
//
//   address     register   use
//   base        data       every data or command byte; written and read back by the probe
//   base + 2    control    one value before and one after each byte (the script chooses which bits
//                          drive the display's E, RS and R/W lines, inversions included)
//   0x220       (fixed)    read only, result discarded: one read is one unit of pause
#pragma once

#include <cstdint>
#include <string>

#include "lcdtest/port_io.h"

namespace lcdtest {

// Fixed I/O address read (and discarded) to make a pause.
inline constexpr uint16_t kDelayPort = 0x220;
// Offset of the control register from the base.
inline constexpr uint16_t kControlOffset = 2;
// The byte the probe writes to the data register and expects back.
inline constexpr uint8_t kProbeValue = 0x37;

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

  // Writes 0x37 to the data register at base and reads it back, holding the port for the two
  // accesses. False when the port is held elsewhere or does not keep the byte.
  [[nodiscard]] bool ProbePort(int32_t base);

  // Control `before`, data byte (low 8 bits of value), pause, control `after`, pause.
  void StrobeWrite(int32_t value, uint8_t before, uint8_t after, int32_t delayCount);

  // count + 1 reads of the delay port; nothing when count is negative.
  void PortDelay(int32_t count) {
    if (count < 0) return;
    io_.DelayReads(kDelayPort, int64_t{count} + 1);
  }

  PortIo& Io() { return io_; }
  const PortIo& Io() const { return io_; }

 private:
  PortIo& io_;
};

// The address as the program shows it: upper-case hexadecimal, at least three digits, then "h"
// (0x378 gives "378h", 0 gives "000h").
[[nodiscard]] std::string PortAddressText(int32_t address);

// Holds the port for one probe or one script run and gives it back on every way out, so printing
// and other programs are locked out only while we use it.
class PortClaim {
 public:
  explicit PortClaim(PortIo& io) : io_(io), held_(io.Claim()) {}
  ~PortClaim() {
    if (held_) io_.Release();
  }
  PortClaim(const PortClaim&) = delete;
  PortClaim& operator=(const PortClaim&) = delete;

  [[nodiscard]] bool Held() const { return held_; }

 private:
  PortIo& io_;
  bool held_;
};

}  // namespace lcdtest

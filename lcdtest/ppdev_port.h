// The port through the kernel's parallel-port device (/dev/parportN), usable by the `lp` group
// without root. Register accesses are mapped onto the device's ioctls:
//
//   access                     ioctl
//   write base (data)          PPWDATA
//   write base + 2 (control)   PPWCONTROL with bits 0-3 (the kernel writes only those four), and
//                              PPDATADIR when bit 5 (data lines as inputs) changes: before
//                              PPWCONTROL when it is set, after it when it is cleared
//   read base (data)           PPRDATA
//   read base + 1 (status)     PPRSTATUS
//   read base + 2 (control)    PPRCONTROL   (bits 0-3, as the kernel keeps them)
//   read 0x220 (delay port)    PPRSTATUS    (a real bus read, so a pause stays a count of accesses)
//
// Other addresses lie outside the port: writes there are dropped and reads answer 0xFF.
//
// PPWCONTROL alone would not do what a plain port write does with bit 5: the kernel turns the data
// lines into inputs when it is set, never back when it is cleared, and logs every such write. So
// both backends put the same levels on the pins, bit 5 goes through PPDATADIR.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lcdtest/port_io.h"

namespace lcdtest {

// The open device, behind a seam so that the mapping can be checked without a port.
class PpdevDevice {
 public:
  virtual ~PpdevDevice() = default;
  // ioctl(2) on the device: 0 on success, -1 with errno set on failure.
  [[nodiscard]] virtual int Ioctl(unsigned long request, void* argument) = 0;
};

// Opens the device for reading and writing; nullptr when it cannot be opened.
[[nodiscard]] std::unique_ptr<PpdevDevice> OpenPpdevDevice(const std::string& path);

// Opens the port's device again; see PpdevPort::Claim.
using PpdevReopen = std::function<std::unique_ptr<PpdevDevice>()>;

// How long a claim waits for another program to give the port up. PPCLAIM itself sleeps until the
// port is free, however long that takes; a second is far longer than a print job or a daemon holds
// the port between two of its own accesses, and short enough not to look like a hang.
inline constexpr std::chrono::milliseconds kClaimTimeout{1000};

class PpdevPort : public PortIo {
 public:
  PpdevPort(std::unique_ptr<PpdevDevice> device, uint16_t base, PpdevReopen reopen = {},
            std::chrono::milliseconds claimTimeout = kClaimTimeout);
  ~PpdevPort() override;

  void Out32(uint16_t port, uint8_t value) override;
  uint8_t Inp32(uint16_t port) override;
  // PPCLAIM, given up after the claim timeout (a timer signal aborts the kernel's wait). The kernel
  // keeps a given-up claim queued and would hand the port to it later, locking everyone else out,
  // so the device is closed then and opened again (through reopen) by the next Claim.
  // The first claim on an open device makes the kernel write its own start values (control 0x0C,
  // with bit 4 for the interrupt: with the README's wiring E high, R/W read, RS high, the display
  // driving the data lines); the port writes kIdleControl, or the control value last written, right
  // after it.
  bool Claim() override;
  void Release() override;
  std::string_view Name() const override { return "ppdev"; }

 private:
  uint8_t Read(unsigned long request);
  void Write(unsigned long request, uint8_t value);
  void SetDataInput(bool input);
  void WriteControl(uint8_t value);

  std::unique_ptr<PpdevDevice> device_;
  uint16_t base_;
  PpdevReopen reopen_;
  std::chrono::milliseconds claimTimeout_;
  bool claimed_ = false;
  bool claimedBefore_ = false;  // by this open device: the kernel's start values are behind us
  uint8_t control_;             // the last control value written, bit 5 included
  bool dataInput_ = false;      // the data lines' direction as set through PPDATADIR
};

}  // namespace lcdtest

// The port through the kernel's parallel-port device (/dev/parportN), usable by the `lp` group
// without root. Register accesses are mapped onto the device's ioctls:
//
//   access                     ioctl
//   write base (data)          PPWDATA
//   write base + 2 (control)   PPWCONTROL   (the value as it is; the kernel keeps the low four bits)
//   read base (data)           PPRDATA
//   read base + 1 (status)     PPRSTATUS
//   read base + 2 (control)    PPRCONTROL
//   read 0x220 (delay port)    PPRSTATUS    (a real bus read, so a pause stays a count of accesses)
//
// Other addresses lie outside the port: writes there are dropped and reads answer 0xFF.
#pragma once

#include <cstdint>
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

class PpdevPort : public PortIo {
 public:
  PpdevPort(std::unique_ptr<PpdevDevice> device, uint16_t base);
  ~PpdevPort() override;

  void Out32(uint16_t port, uint8_t value) override;
  uint8_t Inp32(uint16_t port) override;
  // PPCLAIM and PPRELEASE: the kernel lets the device's registers be used only while claimed.
  // PPCLAIM waits while another driver (a print job through lp) holds the port, so Claim fails only
  // when the device refuses it.
  bool Claim() override;
  void Release() override;
  std::string_view Name() const override { return "ppdev"; }

 private:
  uint8_t Read(unsigned long request);
  void Write(unsigned long request, uint8_t value);

  std::unique_ptr<PpdevDevice> device_;
  uint16_t base_;
  bool claimed_ = false;
};

}  // namespace lcdtest

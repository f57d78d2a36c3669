// The port through /dev/port (root or CAP_SYS_RAWIO): each access is one byte at the offset equal to
// the I/O address, exactly as addressed, the delay port 0x220 included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lcdtest/port_io.h"

namespace lcdtest {

class RawPort : public PortIo {
 public:
  // Opens the file for reading and writing; nullptr when that is refused.
  [[nodiscard]] static std::unique_ptr<RawPort> Open(const std::string& path);

  explicit RawPort(int fd) : fd_(fd) {}
  ~RawPort() override;
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;

  void Out32(uint16_t port, uint8_t value) override;
  // 0xFF when the read fails.
  uint8_t Inp32(uint16_t port) override;
  std::string_view Name() const override { return "raw"; }

 private:
  int fd_;
};

}  // namespace lcdtest

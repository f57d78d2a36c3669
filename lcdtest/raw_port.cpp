// /dev/port backend: pread/pwrite of one byte at the port number.
#include "lcdtest/raw_port.h"

#include <fcntl.h>
#include <unistd.h>

namespace lcdtest {

std::unique_ptr<RawPort> RawPort::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<RawPort>(fd);
}

RawPort::~RawPort() { ::close(fd_); }

void RawPort::Out32(uint16_t port, uint8_t value) {
  (void)::pwrite(fd_, &value, 1, static_cast<off_t>(port));  // a write reports nothing
}

uint8_t RawPort::Inp32(uint16_t port) {
  uint8_t value = 0xFF;
  if (::pread(fd_, &value, 1, static_cast<off_t>(port)) != 1) return 0xFF;
  return value;
}

}  // namespace lcdtest

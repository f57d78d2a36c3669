// Forwarding to the real port first keeps the real port's timing as it is without the mirror.
#include "display/mirror_port.h"

namespace display {

void MirrorPort::Out32(uint16_t port, uint8_t value) {
  real_.Out32(port, value);
  mirror_.Out32(port, value);
}

uint8_t MirrorPort::Inp32(uint16_t port) {
  const uint8_t value = real_.Inp32(port);
  (void)mirror_.Inp32(port);
  return value;
}

void MirrorPort::BeginLine(int line) {
  real_.BeginLine(line);
  mirror_.BeginLine(line);
}

void MirrorPort::DelayReads(uint16_t port, int64_t count) {
  real_.DelayReads(port, count);
  mirror_.DelayReads(port, count);
}

}  // namespace display

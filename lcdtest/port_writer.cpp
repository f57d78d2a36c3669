// Strobed writes and the probe, in the fixed order of accesses the hardware relies on.
#include "lcdtest/port_writer.h"

#include <cstdio>

namespace lcdtest {

bool PortWriter::ProbePort(int32_t base) {
  // Held for both accesses and released on every return.
  const PortClaim claim(io_);
  if (!claim.Held()) return false;
  const auto data = static_cast<uint16_t>(base);
  io_.Out32(data, kProbeValue);
  // Only a port that keeps the byte answers 0x37; NullPort's 0xFF fails.
  return io_.Inp32(data) == kProbeValue;
}

void PortWriter::StrobeWrite(int32_t value, uint8_t before, uint8_t after, int32_t delayCount) {
  // 16-bit arithmetic: base 0xFFFF puts control at 0x0001.
  const auto data = static_cast<uint16_t>(BaseAddress);
  const auto control = static_cast<uint16_t>(data + kControlOffset);
  // Control first, then the data byte, each following change paced by a pause.
  io_.Out32(control, before);
  io_.Out32(data, static_cast<uint8_t>(value));
  PortDelay(delayCount);
  io_.Out32(control, after);
  PortDelay(delayCount);
}

std::string PortAddressText(int32_t address) {
  char text[16];
  // Padded to three digits; -1 shows as FFFFFFFFh, which still fits the buffer.
  std::snprintf(text, sizeof text, "%03Xh", static_cast<unsigned>(static_cast<uint32_t>(address)));
  return text;
}

}  // namespace lcdtest

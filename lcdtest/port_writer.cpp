// Strobed writes, pauses and the probe, in the fixed order of accesses the hardware relies on.
#include "lcdtest/port_writer.h"

namespace lcdtest {

bool PortWriter::ProbePort(int32_t base) {
  const auto port = static_cast<uint16_t>(base);
  io_.Out32(port, 0x37);
  return io_.Inp32(port) == 0x37;
}

void PortWriter::StrobeWrite(int32_t value, uint8_t before, uint8_t after, int32_t delayCount) {
  const auto data = static_cast<uint16_t>(BaseAddress);
  const auto control = static_cast<uint16_t>(data + 2);  // 16-bit: base 0xFFFF gives 0x0001
  io_.Out32(control, before);
  io_.Out32(data, static_cast<uint8_t>(value));
  PortDelay(delayCount);
  io_.Out32(control, after);
  PortDelay(delayCount);
}

void PortWriter::PortDelay(int32_t count) {
  if (count < 0) return;
  for (int64_t i = 0; i <= count; ++i) (void)io_.Inp32(kDelayPort);
}

}  // namespace lcdtest

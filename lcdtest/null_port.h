// The backend used when no port can be reached: writes vanish and reads see an idle bus.
#pragma once

#include "lcdtest/port_io.h"

namespace lcdtest {

class NullPort : public PortIo {
 public:
  void Out32(uint16_t, uint8_t) override {}
  // 0xFF, so the probe (which expects 0x37 back) fails.
  uint8_t Inp32(uint16_t) override { return 0xFF; }
  std::string_view Name() const override { return "none"; }
};

}  // namespace lcdtest

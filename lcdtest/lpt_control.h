// Bits of the parallel port's control register (base + 2), as the port and the kernel name them.
//
//   bit  mask  DB-25 pin  signal      inverted by the port
//   0    0x01  1          nStrobe     yes
//   1    0x02  14         nAutoFeed   yes
//   2    0x04  16         nInit       no
//   3    0x08  17         nSelectIn   yes
//   4    0x10  -          interrupt enable (no pin)
//   5    0x20  -          data direction: set, the data lines are inputs (bidirectional ports)
//
// With the sample library's wiring (README) pin 1 is the display's E, pin 14 its R/W, pin 16 its RS.
#pragma once

#include <cstdint>

namespace lcdtest {

// The four bits that drive pins.
inline constexpr uint8_t kControlLines = 0x0F;
// Data lines as inputs.
inline constexpr uint8_t kControlDataInput = 0x20;

// What the tool leaves on the control lines when it takes the port over: E low (no strobe),
// R/W low (write: the display never drives the data lines), RS low, data lines driven by the port.
// It is the value every sample script's first line (c0) writes anyway, so it starts no bus cycle.
inline constexpr uint8_t kIdleControl = 0x03;

}  // namespace lcdtest

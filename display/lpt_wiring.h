// Which parallel-port control bits drive the display's E, RS and R/W (and a second E), with the
// port's own inversions applied here, once.
//
//   DB-25 pin  signal     control bit   inverted by the port
//   1          nStrobe    C0 (0x01)     yes
//   14         nAutoFeed  C1 (0x02)     yes
//   16         nInit      C2 (0x04)     no
//   17         nSelectIn  C3 (0x08)     yes
//   -          direction  C5 (0x20)     set: data lines are inputs (not driven by the port)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace display {

inline constexpr uint8_t kControlC0 = 0x01;
inline constexpr uint8_t kControlC1 = 0x02;
inline constexpr uint8_t kControlC2 = 0x04;
inline constexpr uint8_t kControlC3 = 0x08;
inline constexpr uint8_t kControlDirection = 0x20;
// Control bits whose pin level is the inverse of the register bit.
inline constexpr uint8_t kControlInverted = kControlC0 | kControlC1 | kControlC3;

// A control line's source: control bit 0-3, or none (-1: not connected).
struct Wiring {
  int e = 0;    // C0
  int rw = 1;   // C1
  int rs = 2;   // C2
  int e2 = -1;  // second controller's E (40x4 modules), e.g. C3
  friend bool operator==(const Wiring&, const Wiring&) = default;
};

// The wiring of the sample library and the README: E=C0, RW=C1, RS=C2.
[[nodiscard]] constexpr Wiring DefaultWiring() { return {}; }

// "E=C0,RW=C1,RS=C2" with an optional ",E2=C3", in any order, case ignored. Sets error to a plain
// message and returns nothing when the text is not a wiring.
[[nodiscard]] std::optional<Wiring> ParseWiring(std::string_view text, std::string& error);

// The pin level (true: high) of a line driven by control bit `bit` for a control-register value.
// A line that is not connected (bit -1) is low.
[[nodiscard]] constexpr bool PinLevel(uint8_t control, int bit) {
  if (bit < 0 || bit > 7) return false;
  const uint8_t mask = static_cast<uint8_t>(1u << bit);
  return ((control & mask) != 0) != ((kControlInverted & mask) != 0);
}

}  // namespace display

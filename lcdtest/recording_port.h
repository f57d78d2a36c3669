// A port that records every access in order, so sequences of port traffic can be compared as lists.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "lcdtest/port_io.h"

namespace lcdtest {

// One access: a write (address and value) or a read (address; the value read is not part of it).
struct PortEvent {
  enum class Kind : uint8_t { kWrite, kRead };

  Kind kind = Kind::kWrite;
  uint16_t port = 0;
  uint8_t value = 0;  // 0 for reads

  bool operator==(const PortEvent&) const = default;
};

[[nodiscard]] constexpr PortEvent WriteEvent(uint16_t port, uint8_t value) {
  return {PortEvent::Kind::kWrite, port, value};
}
[[nodiscard]] constexpr PortEvent ReadEvent(uint16_t port) { return {PortEvent::Kind::kRead, port, 0}; }

// "out 037A 0B" for a write, "in 0220" for a read: upper-case hexadecimal, fixed widths.
[[nodiscard]] std::string FormatEvent(const PortEvent& event);
// Appends FormatEvent(event) and a line feed to out; the fast path of long traces.
void AppendEventLine(const PortEvent& event, std::string& out);

std::ostream& operator<<(std::ostream& os, const PortEvent& event);

class RecordingPort : public PortIo {
 public:
  RecordingPort();

  // Reads answer like a latch: a port answers what was last written to it (so the data register
  // reads back), a port never written answers 0xFF (an idle bus), the delay port 0x220 among them.
  void Out32(uint16_t port, uint8_t value) override;
  uint8_t Inp32(uint16_t port) override;

  bool Claim() override;
  void Release() override;
  std::string_view Name() const override { return "recording"; }

  [[nodiscard]] const std::vector<PortEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }

  // From now on reads of port answer value whatever is written there: a port that does not keep
  // what it is given, for trying a failing probe.
  void ForceReadValue(uint16_t port, uint8_t value);
  // While busy, Claim fails as if another program held the port.
  void SetBusy(bool busy) { busy_ = busy; }

  [[nodiscard]] int ClaimCount() const { return claimCount_; }
  [[nodiscard]] bool Claimed() const { return claimed_; }

 private:
  // Per port: bit 8 set once a value is known, bit 9 set when it is forced; the value in bits 0-7.
  static constexpr uint16_t kKnown = 0x100;
  static constexpr uint16_t kForced = 0x200;

  std::vector<PortEvent> events_;
  std::vector<uint16_t> latch_;
  bool busy_ = false;
  bool claimed_ = false;
  int claimCount_ = 0;
};

}  // namespace lcdtest

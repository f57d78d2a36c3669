// The recording port: an ordered list of accesses and a latch per port address.
#include "lcdtest/recording_port.h"

namespace lcdtest {
namespace {

// Indexed by one nibble, 0 to 15, so any unsigned value masked with 0xF picks a digit.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes only the lowest `digits` nibbles, most significant first, and drops any higher bits: port
// 0x37A with 4 digits takes shifts 12, 8, 4 and 0 and gives "037A".
void AppendHex(std::string& out, unsigned value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kHexDigits[(value >> shift) & 0xF]);
}

}  // namespace

void AppendEventLine(const PortEvent& event, std::string& out) {
  if (event.kind == PortEvent::Kind::kWrite) {
    out.append("out ");
    AppendHex(out, event.port, 4);
    out.push_back(' ');
    AppendHex(out, event.value, 2);
  } else {
    out.append("in ");
    AppendHex(out, event.port, 4);
  }
  out.push_back('\n');
}

std::string FormatEvent(const PortEvent& event) {
  std::string text;
  AppendEventLine(event, text);
  // AppendEventLine always ends with a line feed, so dropping the last character leaves exactly
  // the bare text.
  text.pop_back();
  return text;
}

std::ostream& operator<<(std::ostream& os, const PortEvent& event) { return os << FormatEvent(event); }

// One entry for each of the 0x10000 addresses a uint16_t can name, so any port indexes it
// directly; 0 marks a value not yet known.
RecordingPort::RecordingPort() : latch_(0x10000, 0) {}

void RecordingPort::Out32(uint16_t port, uint8_t value) {
  events_.push_back(WriteEvent(port, value));
  // A forced port keeps its forced value, though the write is still recorded in order.
  if (!(latch_[port] & kForced)) latch_[port] = static_cast<uint16_t>(kKnown | value);
}

uint8_t RecordingPort::Inp32(uint16_t port) {
  events_.push_back(ReadEvent(port));
  const uint16_t state = latch_[port];
  return (state & kKnown) ? static_cast<uint8_t>(state) : 0xFF;
}

bool RecordingPort::Claim() {
  // A busy claim neither holds the port nor counts, so ClaimCount counts only claims that
  // succeeded.
  if (busy_) return false;
  claimed_ = true;
  ++claimCount_;
  return true;
}

void RecordingPort::Release() { claimed_ = false; }

void RecordingPort::ForceReadValue(uint16_t port, uint8_t value) {
  // ForceReadValue(0x378, 0x55) stores 0x355: known, forced, value 0x55.
  latch_[port] = static_cast<uint16_t>(kKnown | kForced | value);
}

}  // namespace lcdtest

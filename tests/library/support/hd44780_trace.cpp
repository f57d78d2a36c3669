// Trace decoding and the controller model used by the sample library's script tests.
#include "tests/library/support/hd44780_trace.h"

#include <cstdio>

namespace library::test {

namespace {

// Formats at least two hex digits: 7 gives "0x07" and 0x378 gives "0x378". Eight bytes fit any
// 16-bit value plus the terminator.
std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Reads of this port are the only reads allowed, and each one counts as one microsecond of delay;
// the wait constants below are compared against these counts.
constexpr uint16_t kDelayPort = 0x220;
constexpr int64_t kPowerUpWait = 15000;   // after Vcc rises to 4.5 V
constexpr int64_t kFirstResetWait = 4100; // after the first function set of the reset sequence
constexpr int64_t kSecondResetWait = 100;
constexpr int64_t kClearTime = 1520;      // clear display and return home
constexpr int64_t kInstructionTime = 37;
constexpr int64_t kDataTime = 37 + 4;     // a DDRAM write, plus the address counter update

// An instruction whose top three bits are 001: 0x38 and 0x28 match, while 0x48 does not.
bool IsFunctionSet(const BusWrite& w) { return !w.data && (w.byte & 0xE0) == 0x20; }

}  // namespace

// Tracks the data latch and the three control lines across events. Reads add to the delay
// counters, data-port writes change the latched byte, and control writes are decoded for E edges;
// each falling edge emits one BusWrite.
DecodedTrace DecodeTrace(const std::vector<lcdtest::PortEvent>& events, uint16_t base) {
  DecodedTrace trace;
  const uint16_t control = static_cast<uint16_t>(base + 2);
  bool controlKnown = false;  // the control register holds whatever was there before the run
  bool e = false, rs = false, rw = false;
  bool dataKnown = false;
  uint8_t data = 0;
  int64_t readsSinceFall = 0, readsAtRise = 0, readsSinceData = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const lcdtest::PortEvent& ev = events[i];
    const std::string where = " (event " + std::to_string(i) + ")";
    if (ev.kind == lcdtest::PortEvent::Kind::kRead) {
      if (ev.port != kDelayPort) trace.faults.push_back("read of port " + Hex(ev.port) + where);
      ++readsSinceFall;
      ++readsSinceData;
      continue;
    }
    if (ev.port == base) {
      data = ev.value;
      dataKnown = true;
      readsSinceData = 0;
      continue;
    }
    if (ev.port != control) {
      trace.faults.push_back("write to port " + Hex(ev.port) + where);
      continue;
    }
    if (ev.value & kControlInput) trace.faults.push_back("data lines switched to input" + where);
    // The port inverts E and R/W. Control value 0x06 gives E high, a write and RS high (a data
    // cycle); 0x07 gives the same lines with E low.
    const bool newE = (ev.value & kControlE) == 0;
    const bool newRW = (ev.value & kControlRW) == 0;
    const bool newRS = (ev.value & kControlRS) != 0;
    if (!controlKnown && newE) {
      trace.faults.push_back("E raised before the control lines were in a known state" + where);
    } else if (e && (newRS != rs || newRW != rw)) {
      trace.faults.push_back("RS or R/W changed while E was high" + where);
    }
    if (!e && newE) {  // rising edge: the cycle starts, RS and R/W are taken
      if (newRW) trace.faults.push_back("read cycle (R/W high)" + where);
      // Skipped while controlKnown is false, since that case was already reported above as an
      // unknown state.
      if (controlKnown && (newRS != rs || newRW != rw)) {
        trace.faults.push_back("RS or R/W changed together with the rising E" + where);
      }
      // The delay since the previous fall becomes readsBefore of the write this edge starts.
      readsAtRise = readsSinceFall;
    } else if (e && !newE) {  // falling edge: the byte on D0-D7 is latched
      if (!dataKnown) trace.faults.push_back("E fell before any data was written" + where);
      else if (readsSinceData < 1) trace.faults.push_back("data changed right before E fell" + where);
      // rs is still the value from the rising edge, since any change while E is high was flagged.
      trace.writes.push_back(BusWrite{rs, data, readsAtRise});
      readsSinceFall = 0;
    }
    controlKnown = true;
    e = newE;
    rs = newRS;
    rw = newRW;
  }
  if (e) trace.faults.push_back("E left high at the end");
  // Serves as the wait after the last write, as checked in Run.
  trace.trailingReads = readsSinceFall;
  return trace;
}

Hd44780::Hd44780(int columns, int rows) : columns_(columns), rows_(rows) {
  // 0xFF never equals a padded space, so any cell neither cleared nor written makes Screen differ
  // from the expected text.
  ddram_.fill(0xFF);  // power-up garbage: shows on the screen unless cleared or overwritten
}

int64_t Hd44780::ExecutionTime(const BusWrite& write) const {
  if (write.data) return kDataTime;
  // Covers 0x01 (clear) and 0x02/0x03 (return home).
  if (write.byte == 0x01 || (write.byte & 0xFE) == 0x02) return kClearTime;
  return kInstructionTime;
}

// Each write is applied first, then its required time is compared with the reads before the next
// write, or with the trailing reads after the last one. A first function set followed by 4000
// reads from power-up reports "needs 4100 us".
void Hd44780::Run(const DecodedTrace& trace, bool fromPowerUp) {
  for (size_t i = 0; i < trace.writes.size(); ++i) {
    const BusWrite& w = trace.writes[i];
    if (i == 0 && fromPowerUp && w.readsBefore < kPowerUpWait) {
      faults.push_back("only " + std::to_string(w.readsBefore) + " reads of power-up wait");
    }
    Apply(w);
    int64_t needed = ExecutionTime(w);
    // Reset by instruction: longer waits after the first two function sets from power-up.
    if (fromPowerUp && IsFunctionSet(w)) {
      if (i == 0) needed = kFirstResetWait;
      else if (i == 1 && IsFunctionSet(trace.writes[0])) needed = kSecondResetWait;
    }
    const int64_t waited = i + 1 < trace.writes.size() ? trace.writes[i + 1].readsBefore : trace.trailingReads;
    if (waited < needed) {
      faults.push_back("write " + std::to_string(i) + " (" + Hex(w.byte) + ") needs " + std::to_string(needed) +
                       " us, the next begins after " + std::to_string(waited) + " reads");
    }
  }
}

bool Hd44780::Visible(uint8_t address) const {
  for (int row = 0; row < rows_; ++row) {
    // Odd rows start at 0x40, and rows 2 and 3 continue one width further on: a 20x4 module starts
    // at 0x00, 0x40, 0x14 and 0x54.
    const int start = (row % 2 == 0 ? 0x00 : 0x40) + (row / 2) * columns_;
    if (address >= start && address < start + columns_) return true;
  }
  return false;
}

void Hd44780::Apply(const BusWrite& w) {
  const uint8_t b = w.byte;
  if (w.data) {
    ++dataWrites;
    // Records, at the first text byte, whether a clear has happened yet.
    if (dataWrites == 1) clearedBeforeText = cleared_;
    if (!Visible(address_)) faults.push_back("text byte " + Hex(b) + " written outside the display at " + Hex(address_));
    ddram_[address_] = b;
    if (increment) {
      // The address counter wraps as the chip does: in two-line mode 0x27 goes to 0x40 and 0x67 to
      // 0x00; in one-line mode 0x4F goes to 0x00.
      address_ = twoLines_ ? (address_ == 0x27 ? 0x40 : address_ == 0x67 ? 0x00 : address_ + 1)
                           : (address_ == 0x4F ? 0x00 : address_ + 1);
    } else {
      address_ = twoLines_ ? (address_ == 0x40 ? 0x27 : address_ == 0x00 ? 0x67 : address_ - 1)
                           : (address_ == 0x00 ? 0x4F : address_ - 1);
    }
    return;
  }
  // Instructions are decoded by their highest set bit, in the same order as the HD44780
  // instruction table.
  if (b & 0x80) {
    const uint8_t address = b & 0x7F;
    const bool exists = twoLines_ ? (address <= 0x27 || (address >= 0x40 && address <= 0x67)) : address <= 0x4F;
    if (!exists) faults.push_back("DDRAM address " + Hex(address) + " does not exist in this mode");
    else if (!Visible(address)) faults.push_back("DDRAM address " + Hex(address) + " is not on the display");
    // The address is taken even after a fault, so later writes are still modelled.
    address_ = address;
  } else if (b & 0x40) {
    faults.push_back("CGRAM address set (" + Hex(b) + ")");
  } else if (b & 0x20) {
    functionSets.push_back(b);
    if ((b & 0x10) == 0) faults.push_back("function set to a 4-bit interface (" + Hex(b) + ")");
    twoLines_ = (b & 0x08) != 0;
  } else if (b & 0x10) {
    faults.push_back("cursor or display shift (" + Hex(b) + ")");
  } else if (b & 0x08) {
    displayOn = (b & 0x04) != 0;
  } else if (b & 0x04) {
    increment = (b & 0x02) != 0;
    shiftDisplay = (b & 0x01) != 0;
    entryModeSet = true;
  } else if (b & 0x02) {
    address_ = 0;
  } else if (b == 0x01) {
    // Clear fills DDRAM with spaces, homes the counter and sets increment, as the chip does.
    ddram_.fill(0x20);
    address_ = 0;
    increment = true;
    cleared_ = true;
  } else {
    faults.push_back("instruction 0x00");
  }
}

std::vector<std::string> Hd44780::Screen() const {
  std::vector<std::string> rows;
  for (int row = 0; row < rows_; ++row) {
    const int start = (row % 2 == 0 ? 0x00 : 0x40) + (row / 2) * columns_;
    // Reads raw DDRAM bytes from the same row starts as Visible.
    rows.emplace_back(reinterpret_cast<const char*>(ddram_.data()) + start, static_cast<size_t>(columns_));
  }
  return rows;
}

}  // namespace library::test

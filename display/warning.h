// A finding of the virtual display's bus and timing checks as data: what happened, when, on which
// controller, to which byte. The words are the front-ends' (English in lcdtool, Russian in the
// window); this file only gives them the pieces, the durations included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace display {

enum class WarningKind : uint8_t {
  // A transfer (rs, byte) was still running when the next access (read or write) came
  // measuredNs after it; the controller needs requiredNs and ignored the access.
  kStillRunning,
  // The same at the slowest oscillator the data sheet allows (190 kHz); the access was taken.
  kMayStillRun,
  kECycleShort,          // E rose again measuredNs after it last rose (requiredNs at least)
  kAddressInRisingWrite,  // RS or R/W changed in the write that raised E (requiredNs: the set-up)
  kAddressSetupShort,     // E rose measuredNs after RS or R/W changed
  kEPulseShort,           // E was high for measuredNs only
  kAddressMovedWithEHigh,  // rsMoved / rwMoved while E was high; eStillHigh: not in the write lowering it
  kDataSetupShort,        // the data lines changed measuredNs before E fell
  kLatchedOpenBus,        // E fell with the port's data lines switched to input: the byte is lost
  kBusContention,         // a read cycle while the port drives the data lines
  kResetWaitShort,        // reset by instruction: function set number resetStep came too early
  kPowerUpWaitShort,      // the first write came measuredNs after power-up; ignored: in the internal reset
  kMissingDdramAddress,   // set DDRAM address `byte`: the line mode (twoLines) has no such address
  kMoreNotShown,          // the run's closing entry: `count` more warnings not kept (the first keptLimit are)
};

struct Warning {
  WarningKind kind = WarningKind::kMoreNotShown;
  int line = 0;             // 1-based script line; 0 when outside any line
  bool strictOnly = false;  // raised only at the slowest oscillator the data sheet allows
  int controller = 0;       // 0: the first, 1: the second (E2) of a module with two
  int64_t measuredNs = 0;   // the time the script gave
  int64_t requiredNs = 0;   // the time the data sheet needs
  bool rs = false;          // the transfer concerned: data (RS high) or instruction
  uint8_t byte = 0;         // its byte; for kMissingDdramAddress the address
  bool read = false;        // the access that came too early was a read
  bool ignored = false;     // the controller ignored the access
  bool rsMoved = false;
  bool rwMoved = false;
  bool eStillHigh = false;
  bool twoLines = false;    // the controller's line mode
  int resetStep = 0;        // 2 or 3: the function set that came too early
  int64_t count = 0;        // kMoreNotShown: the warnings not kept
  int64_t keptLimit = 0;    // kMoreNotShown: how many of the level are kept

  friend bool operator==(const Warning&, const Warning&) = default;
};

// A duration as the sentences write it: three significant digits (as printf's %.3g of the value in
// the unit) and the unit that suits, 230 ns, 1.52 ms, 4.1 ms.
enum class DurationUnit : uint8_t { kNs, kUs, kMs, kS };
struct DurationParts {
  std::string digits;  // with a decimal point, "1.52"
  DurationUnit unit = DurationUnit::kNs;
};
[[nodiscard]] DurationParts SplitDuration(int64_t ns);

// Writes a warning's sentence from pieces: text, durations and bytes ("0x41"), the durations
// with a language's unit words and decimal separator.
struct DurationWords {
  std::string_view ns, us, ms, s;
  char decimalSeparator = '.';
};
struct Duration {
  int64_t ns;
};
struct HexByte {
  unsigned byte;
};
class SentenceWriter {
 public:
  explicit SentenceWriter(const DurationWords& words) : words_(words) { text_.reserve(384); }
  template <typename... Pieces>
  void Say(const Pieces&... pieces) {
    (Put(pieces), ...);
  }
  [[nodiscard]] std::string Take() { return std::move(text_); }

 private:
  void Put(std::string_view text) { text_ += text; }
  void Put(Duration duration);
  void Put(HexByte byte);
  const DurationWords& words_;
  std::string text_;
};

// The warnings of a run with their caps: the first kMaxKeptWarnings of each level (those that
// hold at the usual clock, and those of the slowest clock only) are kept, the rest counted, so
// that a flood of the one level never hides the other.
class WarningLog {
 public:
  static constexpr size_t kMaxKeptWarnings = 200;

  // True when a warning of this level would be kept; otherwise Drop() counts it.
  [[nodiscard]] bool Keeps(bool strictOnly) const { return keptCount_[strictOnly ? 1 : 0] < kMaxKeptWarnings; }
  void Keep(Warning warning);
  void Drop(bool strictOnly) { ++dropped_[strictOnly ? 1 : 0]; }
  void Clear();
  // The kept warnings in order, then a kMoreNotShown entry per level that dropped any.
  [[nodiscard]] const std::vector<Warning>& Warnings() const;

 private:
  std::vector<Warning> kept_;
  size_t keptCount_[2] = {0, 0};
  int64_t dropped_[2] = {0, 0};
  mutable std::vector<Warning> shown_;
};

}  // namespace display

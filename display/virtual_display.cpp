// The virtual display: port accesses on a virtual clock, decoded through the wiring into bus
// cycles of one or two HD44780U controllers, with the data sheet's timing checks.
//
// Data sheet figures used (HD44780U, VCC 4.5-5.5 V, write cycle):
//   E cycle time tcycE >= 500 ns, E pulse width PWEH >= 230 ns, address set-up tAS (RS, R/W before
//   E rises) >= 40 ns, address hold tAH >= 10 ns, data set-up tDSW (before E falls) >= 80 ns;
//   execution at fOSC = 270 kHz: 37 us, clear display and return home 1.52 ms, and after a RAM
//   write the address counter moves tADD = 1.5 / fOSC later; fOSC may be as low as 190 kHz, which
//   stretches every execution time by 270/190 (the stricter level of the checks).
//   Power-up: the internal reset keeps the controller busy for 10 ms; initialisation by
//   instruction asks for more than 15 ms, then more than 4.1 ms after the first function set
//   and more than 100 us after the second.
#include "display/virtual_display.h"

#include <algorithm>
#include <array>
#include <limits>

#include "display/bus_history.h"
#include "display/frame_builder.h"
#include "display/hd44780.h"
#include "display/warning.h"

namespace display {
namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::min() / 4;
// A pause advances the clock by at most a second: longer than any wait of the data sheet (the
// power-up's 15 ms is the longest), so the controller sees the same as after any longer pause.
// With the bus time at most a second too, every access moves the clock by a second at most, and
// reaching kTimeLimit (73 years) would take more accesses than any script that fits in memory
// can make; the limit only keeps the arithmetic defined.
constexpr int64_t kLongestPauseNs = 1000000000;
constexpr int64_t kTimeLimit = std::numeric_limits<int64_t>::max() / 4;

constexpr int64_t kMinECycle = 500;
constexpr int64_t kMinEPulse = 230;
constexpr int64_t kMinAddressSetup = 40;
constexpr int64_t kMinDataSetup = 80;

constexpr int64_t kNominalKhz = 270;
constexpr int64_t kSlowestKhz = 190;
constexpr int64_t kInstructionNs = 37000;
constexpr int64_t kHomeNs = 1520000;

constexpr int64_t kInternalResetNs = 10000000;
constexpr int64_t kPowerUpWaitNs = 15000000;
constexpr int64_t kFirstResetWaitNs = 4100000;
constexpr int64_t kSecondResetWaitNs = 100000;

// How long a transfer keeps the controller busy, at an oscillator of `khz`.
constexpr int64_t ExecutionNs(bool rs, uint8_t byte, int64_t khz) {
  int64_t nominal;
  if (rs) {
    // tADD = 1.5 oscillator cycles, already in the clock of `khz`.
    return kInstructionNs * kNominalKhz / khz + 1500000 / khz;
  }
  if (byte == 0) {
    nominal = 0;
  } else if (byte <= 0x03) {
    nominal = kHomeNs;  // clear display and return home
  } else {
    nominal = kInstructionNs;
  }
  return nominal * kNominalKhz / khz;
}

// The execution times above for both clocks, worked out once: every latched byte needs them.
struct BusyTimes {
  int64_t nominal;
  int64_t strict;
};
constexpr BusyTimes BusyFor(bool rs, uint8_t byte) {
  return {ExecutionNs(rs, byte, kNominalKhz), ExecutionNs(rs, byte, kSlowestKhz)};
}
constexpr BusyTimes kDataBusy = BusyFor(true, 0);
constexpr BusyTimes kNoInstructionBusy = BusyFor(false, 0x00);
constexpr BusyTimes kHomeBusy = BusyFor(false, 0x01);
constexpr BusyTimes kInstructionBusy = BusyFor(false, 0x04);

constexpr BusyTimes BusyOf(bool rs, uint8_t byte) {
  if (rs) return kDataBusy;
  return byte == 0 ? kNoInstructionBusy : byte <= 0x03 ? kHomeBusy : kInstructionBusy;
}

// One controller with the bus timing seen on its E line.
struct Chip {
  Hd44780 hd;
  bool e = false;
  bool readCycle = false;
  bool contended = false;  // the port drove the data lines during this read cycle
  int64_t riseTime = kNever;
  // The transfer that keeps the controller busy, and until when (nominal and slowest clock; the
  // second is never the earlier).
  int64_t busyUntil = kNever;
  int64_t strictBusyUntil = kNever;
  int64_t runningSince = kNever;
  uint8_t runningByte = 0;
  bool runningRs = false;
  bool powerUpChecked = false;
  // Reset by instruction: instruction transfers with DB7-DB4 = 0011 that opened the run.
  bool transferredInRun = false;
  int resetStep = 0;
  int64_t resetTime = kNever;
  // Apart from riseTime on purpose: stored side by side, GCC joins the two stores into one
  // vector store fed by a vector load that waits for the stores just made.
  int64_t previousRise = kNever;
};

// Two control writes of every strobe go through the State functions below: those on the way of
// an ordinary strobe are forced inline into WriteControl, the rare ones (read cycles, power-up,
// the text of a warning) are kept out of its way.
#define LCD_HOT [[gnu::always_inline]] inline
#define LCD_COLD [[gnu::noinline, gnu::cold]]

}  // namespace

struct VirtualDisplay::State {
  ModelOptions options;
  // Touched by every access.
  int64_t now = 0;
  int64_t busTimeNs = 0;
  int line = 0;
  // The highest line that made a bus cycle or a pause before the current one; whether the
  // current one has made any is only noted, and counted when the next line begins.
  int lastLine = 0;
  bool lineTouched = false;
  uint16_t dataPort = 0;
  uint16_t controlPort = 0;
  int16_t control = -1;  // the control register as last written; -1 before the first write
  uint8_t data = 0;
  // The display's lines as the port drives them (kPin* bits). Before the first control write RS
  // and R/W count as low and the data lines as driven; E is low until a write raises it.
  uint8_t pins = kPinDriven;
  bool contention = false;
  int64_t addressChanged = kNever;
  int64_t dataChanged = kNever;
  // Until when a latched byte falls into the internal reset of power-up.
  int64_t internalResetUntil = kNever;

  Chip chips[2];
  bool secondChip = false;

  BusHistory history;
  WarningLog log;

  // The display's lines for each control-register value, through the wiring and inversions.
  static constexpr uint8_t kPinE = 0x01, kPinE2 = 0x02, kPinRs = 0x04, kPinRw = 0x08, kPinDriven = 0x10;
  std::array<uint8_t, 256> pinsOf{};

  void MapPins() {
    const Wiring& w = options.wiring;
    for (int value = 0; value < 256; ++value) {
      const auto v = static_cast<uint8_t>(value);
      pinsOf[v] = static_cast<uint8_t>((PinLevel(v, w.e) ? kPinE : 0) | (secondChip && PinLevel(v, w.e2) ? kPinE2 : 0) |
                                       (PinLevel(v, w.rs) ? kPinRs : 0) | (PinLevel(v, w.rw) ? kPinRw : 0) |
                                       ((v & kControlDirection) == 0 ? kPinDriven : 0));
    }
  }

  bool Rs() const { return (pins & kPinRs) != 0; }
  bool Rw() const { return (pins & kPinRw) != 0; }
  bool DataDriven() const { return (pins & kPinDriven) != 0; }

  void Advance(int64_t ns) { now = std::min(now + ns, kTimeLimit); }
  void Tick() { Advance(busTimeNs); }
  void Touch() { lineTouched = true; }
  int LastLine() const { return lineTouched ? std::max(lastLine, line) : lastLine; }
  void BeginLine(int next) {
    lastLine = LastLine();
    lineTouched = false;
    line = next;
  }

  // A warning is made only when it is kept, out of line: past the cap it is only counted, so a
  // script that is wrong on every line costs no more to model than a good one.
  template <typename MakeWarning>
  LCD_HOT void Warn(int chip, MakeWarning&& makeWarning, bool strictOnly = false) {
    if (!log.Keeps(strictOnly)) {
      log.Drop(strictOnly);
      return;
    }
    Keep(chip, makeWarning, strictOnly);
  }

  template <typename MakeWarning>
  [[gnu::noinline]] void Keep(int chip, MakeWarning& makeWarning, bool strictOnly) {
    Warning warning = makeWarning();
    warning.line = line;
    warning.strictOnly = strictOnly;
    warning.controller = secondChip ? chip : 0;
    log.Keep(warning);
  }

  LCD_HOT void Record(uint8_t value, uint8_t flags) { history.Record(line, value, flags); }

  // Not inlined into Out32, so that a data write or a repeated control value (most accesses)
  // costs no register saving for the edge work they do not do.
  [[gnu::noinline]] void WriteControl(uint8_t value);
  LCD_COLD void AddressMovedWithE(uint8_t newPins);
  LCD_COLD void CheckContention();
  LCD_HOT void RiseE(int index, bool addressChangedNow);
  LCD_HOT void FallE(int index);
  LCD_COLD void EndRead(int index);
  LCD_HOT void Latch(int index);
  LCD_COLD bool FirstWrite(int index);
  LCD_HOT void Run(Chip& chip, bool rs, uint8_t byte);
  LCD_HOT bool Busy(int index, Chip& chip, bool read);
  LCD_HOT void CheckResetSequence(int index, Chip& chip, bool rsLine, uint8_t bus);
};

void VirtualDisplay::State::WriteControl(uint8_t value) {
  // Only a value other than the last one gets here; one that moves no line (a bit the wiring
  // does not use) changes nothing but the register.
  const bool known = control >= 0;
  control = value;
  const uint8_t newPins = pinsOf[value];
  const uint8_t moved = newPins ^ pins;
  if (known && moved == 0) return;

  // Before the first control write the lines are in no known state: take them as just set.
  const bool addressChangedNow = !known || (moved & (kPinRs | kPinRw)) != 0;
  if (known && addressChangedNow && (chips[0].e || chips[1].e)) AddressMovedWithE(newPins);
  if (known && (moved & kPinDriven)) dataChanged = now;
  pins = newPins;
  if (addressChangedNow) addressChanged = now;

  // pins held each controller's E as chip.e holds it, so `moved` has exactly the edges.
  if (moved & kPinE) {
    chips[0].e = (newPins & kPinE) != 0;
    if (chips[0].e) {
      RiseE(0, addressChangedNow);
    } else {
      FallE(0);
    }
  }
  if (moved & kPinE2) {
    chips[1].e = (newPins & kPinE2) != 0;
    if (chips[1].e) {
      RiseE(1, addressChangedNow);
    } else {
      FallE(1);
    }
  }

  // Only a controller in a read cycle can drive the data lines against the port.
  if (chips[0].readCycle || chips[1].readCycle) {
    CheckContention();
  } else {
    contention = false;
  }
}

void VirtualDisplay::State::AddressMovedWithE(uint8_t newPins) {
  const bool rsMoved = ((newPins ^ pins) & kPinRs) != 0;
  const bool rwMoved = ((newPins ^ pins) & kPinRw) != 0;
  const bool newE[2] = {(newPins & kPinE) != 0, (newPins & kPinE2) != 0};
  for (int i = 0; i < (secondChip ? 2 : 1); ++i) {
    if (!chips[i].e) continue;
    Warn(i, [&] {
      Warning w{.kind = WarningKind::kAddressMovedWithEHigh};
      w.rsMoved = rsMoved;
      w.rwMoved = rwMoved;
      w.eStillHigh = newE[i];
      return w;
    });
  }
}

void VirtualDisplay::State::CheckContention() {
  // The port and a controller driving DB0-DB7 at once.
  int driver = -1;  // the first controller that drives the lines
  for (int i = 0; i < (secondChip ? 2 : 1); ++i) {
    if (chips[i].e && chips[i].readCycle && DataDriven()) {
      chips[i].contended = true;
      if (driver < 0) driver = i;
    }
  }
  const bool clash = driver >= 0;
  if (clash && !contention) {
    Warn(driver, [] { return Warning{.kind = WarningKind::kBusContention}; });
  }
  contention = clash;
}

void VirtualDisplay::State::RiseE(int index, bool addressChangedNow) {
  Chip& chip = chips[index];
  chip.previousRise = chip.riseTime;
  chip.riseTime = now;
  chip.readCycle = Rw();
  chip.contended = false;
  if (now - chip.previousRise < kMinECycle) [[unlikely]] {
    const int64_t cycle = now - chip.previousRise;
    Warn(index, [&] {
      return Warning{.kind = WarningKind::kECycleShort, .measuredNs = cycle, .requiredNs = kMinECycle};
    });
  }
  if (addressChangedNow) [[unlikely]] {
    Warn(index, [] { return Warning{.kind = WarningKind::kAddressInRisingWrite, .requiredNs = kMinAddressSetup}; });
  } else if (now - addressChanged < kMinAddressSetup) [[unlikely]] {
    const int64_t setup = now - addressChanged;
    Warn(index, [&] {
      return Warning{.kind = WarningKind::kAddressSetupShort, .measuredNs = setup, .requiredNs = kMinAddressSetup};
    });
  }
}

void VirtualDisplay::State::FallE(int index) {
  Chip& chip = chips[index];
  const int64_t pulse = now - chip.riseTime;
  if (pulse < kMinEPulse) [[unlikely]] {
    Warn(index, [&] {
      return Warning{.kind = WarningKind::kEPulseShort, .measuredNs = pulse, .requiredNs = kMinEPulse};
    });
  }
  if (chip.readCycle) [[unlikely]] {
    return EndRead(index);
  }
  if (Rw()) return;  // R/W rose while E was high: already reported
  if (!DataDriven()) [[unlikely]] {
    Warn(index, [] { return Warning{.kind = WarningKind::kLatchedOpenBus}; });
    return;
  }
  const int64_t setup = now - dataChanged;
  if (setup < kMinDataSetup) [[unlikely]] {
    Warn(index, [&] {
      return Warning{.kind = WarningKind::kDataSetupShort, .measuredNs = setup, .requiredNs = kMinDataSetup};
    });
  }
  Latch(index);
}

void VirtualDisplay::State::EndRead(int index) {
  Chip& chip = chips[index];
  const bool rs = Rs();
  if (!Rw()) return;  // R/W changed while E was high: already reported, nothing latched
  if (chip.contended) return;  // reported as contention; what such a read does is not modelled
  if (rs && now < chip.strictBusyUntil && Busy(index, chip, true)) {
    Record(0, static_cast<uint8_t>(BusHistory::kRead | BusHistory::kRs | BusHistory::kIgnored | (index ? BusHistory::kSecond : 0)));
    return;
  }
  const Hd44780::Transfer transfer = chip.hd.EndRead(rs);
  Record(0, static_cast<uint8_t>(BusHistory::kRead | (rs ? BusHistory::kRs : 0) | (index ? BusHistory::kSecond : 0)));
  if (transfer.complete && rs) Run(chip, true, transfer.byte);
}

void VirtualDisplay::State::Run(Chip& chip, bool rs, uint8_t byte) {
  const BusyTimes busy = BusyOf(rs, byte);
  chip.busyUntil = now + busy.nominal;
  chip.strictBusyUntil = now + busy.strict;
  chip.runningSince = now;
  chip.runningRs = rs;
  chip.runningByte = byte;
}

// Called only while the controller may still be busy (before strictBusyUntil); true when it
// ignores the access.
bool VirtualDisplay::State::Busy(int index, Chip& chip, bool read) {
  const int64_t since = now - chip.runningSince;
  if (now < chip.busyUntil) {
    Warn(index, [&] {
      Warning w{.kind = WarningKind::kStillRunning, .measuredNs = since, .requiredNs = chip.busyUntil - chip.runningSince};
      w.rs = chip.runningRs;
      w.byte = chip.runningByte;
      w.read = read;
      w.ignored = true;
      return w;
    });
    return true;
  }
  Warn(
      index,
      [&] {
        Warning w{.kind = WarningKind::kMayStillRun,
                  .measuredNs = since,
                  .requiredNs = chip.strictBusyUntil - chip.runningSince};
        w.rs = chip.runningRs;
        w.byte = chip.runningByte;
        w.read = read;
        return w;
      },
      true);
  return false;
}

void VirtualDisplay::State::CheckResetSequence(int index, Chip& chip, bool rsLine, uint8_t bus) {
  // Instruction transfers with DB7-DB4 = 0011 that open a run (after power-up or BeginRun) are a
  // reset by instruction; it brings the controller to 8 bits from any state, 4-bit halfway
  // included, only when the waits between them are kept. Later function sets need only 37 us.
  const bool resetTransfer = !rsLine && (bus & 0xF0) == 0x30;
  if (!chip.transferredInRun) {
    chip.resetStep = resetTransfer ? 1 : 0;
  } else if (chip.resetStep > 0 && chip.resetStep < 3 && resetTransfer) [[unlikely]] {
    const int64_t waited = now - chip.resetTime;
    const int64_t needed = chip.resetStep == 1 ? kFirstResetWaitNs : kSecondResetWaitNs;
    if (waited <= needed) {
      Warn(index, [&] {
        Warning w{.kind = WarningKind::kResetWaitShort, .measuredNs = waited, .requiredNs = needed};
        w.resetStep = chip.resetStep + 1;
        return w;
      });
    }
    ++chip.resetStep;
  } else {
    chip.resetStep = 0;
  }
  chip.resetTime = now;
  chip.transferredInRun = true;
}

// The first byte a controller latches after power-up; true when it came so early that the
// controller, still resetting itself, ignored it.
bool VirtualDisplay::State::FirstWrite(int index) {
  chips[index].powerUpChecked = true;
  if (now > kPowerUpWaitNs) return false;
  const bool resetting = now < kInternalResetNs;
  Warn(index, [&] {
    Warning w{.kind = WarningKind::kPowerUpWaitShort, .measuredNs = now, .requiredNs = kPowerUpWaitNs};
    w.ignored = resetting;
    return w;
  });
  return resetting;
}

void VirtualDisplay::State::Latch(int index) {
  Chip& chip = chips[index];
  const bool rs = Rs();
  bool ignored = false;
  if (!chip.powerUpChecked) [[unlikely]] {
    ignored = FirstWrite(index);
  } else if (now < internalResetUntil) [[unlikely]] {
    ignored = true;  // still in the internal reset, already reported
  }
  if (!ignored && now < chip.strictBusyUntil) ignored = Busy(index, chip, false);
  CheckResetSequence(index, chip, rs, data);
  const uint8_t flags = static_cast<uint8_t>((rs ? BusHistory::kRs : 0) | (index ? BusHistory::kSecond : 0));
  if (ignored) {
    Record(data, static_cast<uint8_t>(flags | BusHistory::kIgnored));
    return;
  }
  Record(data, flags);
  const Hd44780::Transfer transfer = chip.hd.Write(rs, data);
  if (!transfer.complete) return;
  if (!rs && (transfer.byte & 0x80) && !chip.hd.AddressExists(transfer.byte & 0x7F)) [[unlikely]] {
    Warn(index, [&] {
      Warning w{.kind = WarningKind::kMissingDdramAddress};
      w.byte = static_cast<uint8_t>(transfer.byte & 0x7F);
      w.twoLines = chip.hd.TwoLines();
      return w;
    });
  }
  Run(chip, rs, transfer.byte);
}

VirtualDisplay::VirtualDisplay(ModelOptions options) : state_(std::make_unique<State>()) { Start(options); }

void VirtualDisplay::Reset(ModelOptions options) {
  State& s = *state_;
  // The history's and the log's storage outlive the reset: a model reused for many scripts
  // allocates them once.
  BusHistory history = std::move(s.history);
  WarningLog log = std::move(s.log);
  s = State{};
  s.history = std::move(history);
  s.history.BeginRun(s.chips[0].hd, s.chips[1].hd);
  s.log = std::move(log);
  s.log.Clear();
  Start(options);
}

void VirtualDisplay::Start(const ModelOptions& options) {
  State& s = *state_;
  s.options = options;
  s.options.busTimeNs = std::clamp<int64_t>(s.options.busTimeNs, 0, kLongestPauseNs);
  s.busTimeNs = s.options.busTimeNs;
  s.dataPort = s.options.base;
  s.controlPort = static_cast<uint16_t>(s.options.base + 2);
  s.secondChip = s.options.wiring.e2 >= 0;
  s.MapPins();
  if (s.options.fromPowerUp) {
    s.internalResetUntil = kInternalResetNs;
  } else {
    for (Chip& chip : s.chips) chip.powerUpChecked = true;
  }
}

VirtualDisplay::~VirtualDisplay() = default;

void VirtualDisplay::Out32(uint16_t port, uint8_t value) {
  State& s = *state_;
  s.Tick();
  s.Touch();
  if (port == s.controlPort) {
    // Scripts write the same control value twice in a row often (pairs that hold E low): no line moves.
    if (value != s.control) s.WriteControl(value);
  } else if (port == s.dataPort) {
    if (value != s.data && s.DataDriven()) s.dataChanged = s.now;
    s.data = value;
  }
}

uint8_t VirtualDisplay::Inp32(uint16_t port) {
  State& s = *state_;
  s.Tick();
  s.Touch();
  if (port == s.controlPort) return s.control >= 0 ? static_cast<uint8_t>(s.control) : 0xFF;
  if (port != s.dataPort) return 0xFF;
  if (s.DataDriven()) return s.data;
  // Data lines switched to input: what a controller in a read cycle drives, else an open bus.
  for (int i = 0; i < (s.secondChip ? 2 : 1); ++i) {
    const Chip& chip = s.chips[i];
    if (chip.e && chip.readCycle && s.Rw()) return chip.hd.ReadOutput(s.Rs(), s.now < chip.busyUntil);
  }
  return 0xFF;
}

void VirtualDisplay::DelayReads(uint16_t port, int64_t count) {
  State& s = *state_;
  if (count <= 0) return;
  if (port == s.dataPort || port == s.controlPort) {
    // Reads of the display's own registers can matter one by one; they are rare.
    for (int64_t i = 0; i < count; ++i) (void)Inp32(port);
    return;
  }
  s.Touch();
  const int64_t step = s.busTimeNs;
  s.Advance(step > 0 && count > kLongestPauseNs / step ? kLongestPauseNs : count * step);
}

void VirtualDisplay::BeginLine(int line) { state_->BeginLine(line); }

void VirtualDisplay::BeginRun() {
  State& s = *state_;
  // Enough time for anything: every wait of the data sheet has passed.
  s.Advance(std::max<int64_t>(-s.now, 0) + kLongestPauseNs);
  for (int i = 0; i < 2; ++i) {
    Chip& chip = s.chips[i];
    chip.riseTime = kNever;
    chip.previousRise = kNever;
    chip.busyUntil = kNever;
    chip.strictBusyUntil = kNever;
    chip.powerUpChecked = true;
    chip.transferredInRun = false;
    chip.resetStep = 0;
  }
  s.history.BeginRun(s.chips[0].hd, s.chips[1].hd);
  s.addressChanged = kNever;
  s.dataChanged = kNever;
  s.line = 0;
  s.lastLine = 0;
  s.lineTouched = false;
  s.log.Clear();
}

DisplayFrame VirtualDisplay::Frame() const {
  const State& s = *state_;
  return BuildFrame(s.chips[0].hd, s.secondChip ? &s.chips[1].hd : nullptr, s.options.geometry);
}

DisplayFrame VirtualDisplay::FrameAfterLine(int line) const {
  const State& s = *state_;
  Hd44780 chips[2];
  s.history.Replay(line, chips);
  return BuildFrame(chips[0], s.secondChip ? &chips[1] : nullptr, s.options.geometry);
}

const std::vector<Warning>& VirtualDisplay::Warnings() const { return state_->log.Warnings(); }

int VirtualDisplay::LastLine() const { return state_->LastLine(); }

const ModelOptions& VirtualDisplay::Options() const { return state_->options; }

std::vector<uint8_t> VirtualDisplay::ScannedCells() const {
  const State& s = *state_;
  return display::ScannedCells(s.chips[0].hd, s.secondChip ? &s.chips[1].hd : nullptr, s.options.geometry);
}

#undef LCD_HOT
#undef LCD_COLD

}  // namespace display

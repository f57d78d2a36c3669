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
#include <cstdio>
#include <limits>

#include "display/hd44780.h"

namespace display {
namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::min() / 4;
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

// A run keeps its first warnings and counts the rest in one closing entry, so a script that is
// wrong on every line reports each kind of fault without growing without bound.
constexpr size_t kMaxWarnings = 200;

// How long a transfer keeps the controller busy, at an oscillator of `khz`.
int64_t ExecutionNs(bool rs, uint8_t byte, int64_t khz) {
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

std::string Duration(int64_t ns) {
  char text[32];
  if (ns < 1000) {
    std::snprintf(text, sizeof text, "%lld ns", static_cast<long long>(ns));
  } else if (ns < 999500) {
    std::snprintf(text, sizeof text, "%.3g \xC2\xB5s", static_cast<double>(ns) / 1e3);
  } else if (ns < 999500000) {
    std::snprintf(text, sizeof text, "%.3g ms", static_cast<double>(ns) / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.3g s", static_cast<double>(ns) / 1e9);
  }
  return text;
}

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// "instruction 0x01 (clear display)" or "data byte 0x41 ('A')".
std::string Describe(bool rs, uint8_t byte) {
  if (!rs) return "instruction " + Hex(byte) + " (" + Hd44780::InstructionName(byte) + ")";
  std::string text = "data byte " + Hex(byte);
  if (byte >= 0x20 && byte < 0x7F) text += std::string(" ('") + static_cast<char>(byte) + "')";
  return text;
}

// One bus cycle as history keeps it: the transfer latched when E fell.
struct Cycle {
  int64_t time = 0;
  int32_t line = 0;
  uint8_t value = 0;
  uint8_t flags = 0;
};
constexpr uint8_t kCycleRs = 0x01;
constexpr uint8_t kCycleRead = 0x02;
constexpr uint8_t kCycleSecond = 0x04;   // the second controller's (E2)
constexpr uint8_t kCycleIgnored = 0x08;  // the controller was busy and ignored it

// One controller with the bus timing seen on its E line.
struct Chip {
  Hd44780 hd;
  bool e = false;
  int64_t riseTime = kNever;
  int64_t previousRise = kNever;
  bool readCycle = false;
  bool contended = false;  // the port drove the data lines during this read cycle
  // The transfer that keeps the controller busy, and until when (nominal and slowest clock).
  int64_t busyUntil = kNever;
  int64_t strictBusyUntil = kNever;
  int64_t runningSince = kNever;
  uint8_t runningByte = 0;
  bool runningRs = false;
  bool powerUpChecked = false;
  // Reset by instruction: instruction transfers with DB7-DB4 = 0011 that opened the run.
  int transfersInRun = 0;
  int resetStep = 0;
  int64_t resetTime = kNever;
};

}  // namespace

struct VirtualDisplay::State {
  ModelOptions options;
  int64_t now = 0;
  int line = 0;
  int lastLine = 0;

  Chip chips[2];
  Hd44780 runStart[2];
  bool secondChip = false;

  // The port's side of the bus.
  uint8_t control = 0;
  bool controlKnown = false;
  bool rs = false;
  bool rw = false;
  bool dataDriven = true;
  uint8_t data = 0;
  int64_t addressChanged = kNever;
  int64_t dataChanged = kNever;
  bool contention = false;

  std::vector<Cycle> history;
  std::vector<Warning> warnings;
  size_t droppedWarnings = 0;
  bool droppedAllStrict = true;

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

  uint16_t DataPort() const { return options.base; }
  uint16_t ControlPort() const { return static_cast<uint16_t>(options.base + 2); }

  void Tick() { now = std::min(now + options.busTimeNs, kTimeLimit); }
  void Touch() { lastLine = std::max(lastLine, line); }

  // Messages are made only for the warnings that are kept: a script that is wrong on every
  // line costs no more to model than a good one.
  template <typename MakeMessage>
  void Warn(int chip, MakeMessage&& makeMessage, bool strictOnly = false) {
    if (warnings.size() >= kMaxWarnings) {
      ++droppedWarnings;
      droppedAllStrict = droppedAllStrict && strictOnly;
      return;
    }
    std::string message = makeMessage();
    if (secondChip && chip == 1) message = "second controller (E2): " + message;
    warnings.push_back({line, std::move(message), strictOnly});
  }

  // The warnings with, past the cap, one closing entry that counts the rest.
  const std::vector<Warning>& KeptWarnings() {
    if (droppedWarnings == 0) return warnings;
    const std::string summary = std::to_string(droppedWarnings) + " more warning" + (droppedWarnings == 1 ? "" : "s") +
                                " not shown (only the first " + std::to_string(kMaxWarnings) + " are kept)";
    if (warnings.size() == kMaxWarnings) warnings.push_back({});
    warnings.back() = {0, summary, droppedAllStrict};
    return warnings;
  }

  void WriteControl(uint8_t value);
  void RiseE(int index, bool addressChangedNow);
  void FallE(int index);
  void Latch(int index);
  void CheckBusy(int index, Chip& chip, bool& ignored, const char* access);
  void CheckResetSequence(int index, Chip& chip, bool rsLine, uint8_t bus);
};

void VirtualDisplay::State::WriteControl(uint8_t value) {
  // Scripts write the same control value twice in a row often (pairs that hold E low): no line moves.
  if (controlKnown && value == control) return;
  const uint8_t pins = pinsOf[value];
  const bool newRs = (pins & kPinRs) != 0;
  const bool newRw = (pins & kPinRw) != 0;
  const bool newDriven = (pins & kPinDriven) != 0;
  const bool newE[2] = {(pins & kPinE) != 0, (pins & kPinE2) != 0};

  // Before the first control write the lines are in no known state: take them as just set.
  const bool addressChangedNow = !controlKnown || newRs != rs || newRw != rw;
  if (controlKnown && addressChangedNow) {
    for (int i = 0; i < (secondChip ? 2 : 1); ++i) {
      if (!chips[i].e) continue;
      const char* what = newRs != rs && newRw != rw ? "RS and R/W" : newRs != rs ? "RS" : "R/W";
      Warn(i, [&] {
        return std::string(what) + " changed while E was high" + (newE[i] ? "" : " (in the write that lowered it)") +
               ": the data sheet needs RS and R/W steady from 40 ns before E rises until 10 ns after it falls";
      });
    }
  }
  if (controlKnown && newDriven != dataDriven) dataChanged = now;
  control = value;
  controlKnown = true;
  rs = newRs;
  rw = newRw;
  dataDriven = newDriven;
  if (addressChangedNow) addressChanged = now;

  for (int i = 0; i < (secondChip ? 2 : 1); ++i) {
    Chip& chip = chips[i];
    if (!chip.e && newE[i]) {
      chip.e = true;
      RiseE(i, addressChangedNow);
    } else if (chip.e && !newE[i]) {
      chip.e = false;
      FallE(i);
    }
  }

  // The port and a controller driving DB0-DB7 at once.
  bool clash = false;
  for (int i = 0; i < (secondChip ? 2 : 1); ++i) {
    if (chips[i].e && chips[i].readCycle && dataDriven) chips[i].contended = clash = true;
  }
  if (clash && !contention) {
    Warn(0, [&] {
      return std::string(
          "bus contention: a read cycle (R/W high, E high) while the port drives the data lines (C5 clear); "
          "the display and the port both drive DB0-DB7, which can damage either; the data sheet's read "
          "needs the port's data lines switched to input (C5 set) first");
    });
  }
  contention = clash;
}

void VirtualDisplay::State::RiseE(int index, bool addressChangedNow) {
  Chip& chip = chips[index];
  chip.previousRise = chip.riseTime;
  chip.riseTime = now;
  chip.readCycle = rw;
  chip.contended = false;
  if (now - chip.previousRise < kMinECycle) {
    const int64_t cycle = now - chip.previousRise;
    Warn(index, [&] {
      return std::string("E rose again " + Duration(cycle) +
                         " after it last rose; the data sheet needs an E cycle of at least " + Duration(kMinECycle) +
                         " (" + Duration(kMinECycle - cycle) + " short)");
    });
  }
  if (addressChangedNow) {
    Warn(index, [&] {
      return std::string("RS or R/W changed in the same write that raised E: the data sheet needs them steady " +
                         Duration(kMinAddressSetup) + " before E rises, so set them with E low first");
    });
  } else if (now - addressChanged < kMinAddressSetup) {
    const int64_t setup = now - addressChanged;
    Warn(index, [&] {
      return std::string("E rose " + Duration(setup) + " after RS or R/W changed; the data sheet needs " +
                         Duration(kMinAddressSetup) + " (" + Duration(kMinAddressSetup - setup) + " short)");
    });
  }
}

void VirtualDisplay::State::FallE(int index) {
  Chip& chip = chips[index];
  const int64_t pulse = now - chip.riseTime;
  if (pulse < kMinEPulse) {
    Warn(index, [&] {
      return std::string("E was high for only " + Duration(pulse) + "; the data sheet needs at least " +
                         Duration(kMinEPulse) + " (" + Duration(kMinEPulse - pulse) + " short)");
    });
  }
  if (chip.readCycle) {
    if (!rw) return;  // R/W changed while E was high: already reported, nothing latched
    if (chip.contended) return;  // reported as contention; what such a read does is not modelled
    bool ignored = false;
    if (rs) CheckBusy(index, chip, ignored, "read");
    if (ignored) {
      history.push_back(
          {now, line, 0, static_cast<uint8_t>(kCycleRead | kCycleRs | kCycleIgnored | (index ? kCycleSecond : 0))});
      return;
    }
    const Hd44780::Transfer transfer = chip.hd.EndRead(rs);
    history.push_back(
        {now, line, 0, static_cast<uint8_t>(kCycleRead | (rs ? kCycleRs : 0) | (index ? kCycleSecond : 0))});
    if (transfer.complete && rs) {
      chip.busyUntil = now + ExecutionNs(true, 0, kNominalKhz);
      chip.strictBusyUntil = now + ExecutionNs(true, 0, kSlowestKhz);
      chip.runningSince = now;
      chip.runningRs = true;
      chip.runningByte = transfer.byte;
    }
    return;
  }
  if (rw) return;  // R/W rose while E was high: already reported
  if (!dataDriven) {
    Warn(index, [&] {
      return std::string(
          "E fell while the port's data lines were switched to input (C5 set): the controller latched "
          "whatever the open lines held, so this byte is lost");
    });
    return;
  }
  const int64_t setup = now - dataChanged;
  if (setup < kMinDataSetup) {
    Warn(index, [&] {
      return std::string("the data lines changed " + Duration(setup) +
                         " before E fell; the data sheet needs them steady " + Duration(kMinDataSetup) + " before (" +
                         Duration(kMinDataSetup - setup) + " short)");
    });
  }
  Latch(index);
}

void VirtualDisplay::State::CheckBusy(int index, Chip& chip, bool& ignored, const char* access) {
  const int64_t since = now - chip.runningSince;
  if (now < chip.busyUntil) {
    Warn(index, [&] {
      return std::string(Describe(chip.runningRs, chip.runningByte) + " still running: the next " + access + " came " +
                         Duration(since) + " after it, the controller needs " +
                         Duration(chip.busyUntil - chip.runningSince) + "; it was ignored");
    });
    ignored = true;
  } else if (now < chip.strictBusyUntil) {
    Warn(
        index,
        [&] {
          return std::string(Describe(chip.runningRs, chip.runningByte) +
                             " may still be running on a controller at the slowest clock the " +
                             "data sheet allows (190 kHz): the next " + access + " came " + Duration(since) +
                             " after it, it needs " + Duration(chip.strictBusyUntil - chip.runningSince) + " there");
        },
        true);
  }
}

void VirtualDisplay::State::CheckResetSequence(int index, Chip& chip, bool rsLine, uint8_t bus) {
  // Instruction transfers with DB7-DB4 = 0011 that open a run (after power-up or BeginRun) are a
  // reset by instruction; it brings the controller to 8 bits from any state, 4-bit halfway
  // included, only when the waits between them are kept. Later function sets need only 37 us.
  const bool resetTransfer = !rsLine && (bus & 0xF0) == 0x30;
  if (chip.transfersInRun == 0) {
    chip.resetStep = resetTransfer ? 1 : 0;
  } else if (chip.resetStep > 0 && chip.resetStep < 3 && resetTransfer) {
    const int64_t waited = now - chip.resetTime;
    const int64_t needed = chip.resetStep == 1 ? kFirstResetWaitNs : kSecondResetWaitNs;
    if (waited <= needed) {
      Warn(index, [&] {
        return std::string("reset by instruction: the ") + (chip.resetStep == 1 ? "second" : "third") +
               " function set came " + Duration(waited) + " after the " + (chip.resetStep == 1 ? "first" : "second") +
               "; the data sheet needs more than " + Duration(needed) + " (" + Duration(needed - waited) + " short)";
      });
    }
    ++chip.resetStep;
  } else {
    chip.resetStep = 0;
  }
  chip.resetTime = now;
  ++chip.transfersInRun;
}

void VirtualDisplay::State::Latch(int index) {
  Chip& chip = chips[index];
  bool ignored = false;
  if (!chip.powerUpChecked) {
    chip.powerUpChecked = true;
    if (now <= kPowerUpWaitNs) {
      const bool resetting = now < kInternalResetNs;
      Warn(index, [&] {
        return std::string("the first write came " + Duration(now) +
                           " after power-up; the data sheet needs more than " + Duration(kPowerUpWaitNs) + " (" +
                           Duration(kPowerUpWaitNs - now) + " short)" +
                           (resetting ? "; the controller was still resetting itself and ignored it" : ""));
      });
      ignored = resetting;
    }
  } else if (now < kInternalResetNs && options.fromPowerUp) {
    ignored = true;  // still in the internal reset, already reported
  }
  if (!ignored) CheckBusy(index, chip, ignored, "write");
  CheckResetSequence(index, chip, rs, data);
  const uint8_t flags = static_cast<uint8_t>((rs ? kCycleRs : 0) | (index ? kCycleSecond : 0));
  if (ignored) {
    history.push_back({now, line, data, static_cast<uint8_t>(flags | kCycleIgnored)});
    return;
  }
  history.push_back({now, line, data, flags});
  const Hd44780::Transfer transfer = chip.hd.Write(rs, data);
  if (!transfer.complete) return;
  if (!rs && (transfer.byte & 0x80) && !chip.hd.AddressExists(transfer.byte & 0x7F)) {
    Warn(index, [&] {
      return std::string("set DDRAM address " + Hex(transfer.byte & 0x7F) + ": no such address in " +
                         (chip.hd.TwoLines() ? "2-line mode (0x00-0x27 and 0x40-0x67)" : "1-line mode (0x00-0x4F)") +
                         ", so the characters written there are lost");
    });
  }
  chip.busyUntil = now + ExecutionNs(rs, transfer.byte, kNominalKhz);
  chip.strictBusyUntil = now + ExecutionNs(rs, transfer.byte, kSlowestKhz);
  chip.runningSince = now;
  chip.runningRs = rs;
  chip.runningByte = transfer.byte;
}

VirtualDisplay::VirtualDisplay(ModelOptions options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.options = options;
  s.options.busTimeNs = std::clamp<int64_t>(s.options.busTimeNs, 0, 1000000000);
  s.secondChip = s.options.wiring.e2 >= 0;
  s.MapPins();
  if (!s.options.fromPowerUp) {
    for (Chip& chip : s.chips) chip.powerUpChecked = true;
  }
}

VirtualDisplay::~VirtualDisplay() = default;

void VirtualDisplay::Out32(uint16_t port, uint8_t value) {
  State& s = *state_;
  s.Tick();
  s.Touch();
  if (port == s.ControlPort()) {
    s.WriteControl(value);
  } else if (port == s.DataPort()) {
    if (value != s.data && s.dataDriven) s.dataChanged = s.now;
    s.data = value;
  }
}

uint8_t VirtualDisplay::Inp32(uint16_t port) {
  State& s = *state_;
  s.Tick();
  s.Touch();
  if (port == s.ControlPort()) return s.controlKnown ? s.control : 0xFF;
  if (port != s.DataPort()) return 0xFF;
  if (s.dataDriven) return s.data;
  // Data lines switched to input: what a controller in a read cycle drives, else an open bus.
  for (int i = 0; i < (s.secondChip ? 2 : 1); ++i) {
    const Chip& chip = s.chips[i];
    if (chip.e && chip.readCycle && s.rw) return chip.hd.ReadOutput(s.rs, s.now < chip.busyUntil);
  }
  return 0xFF;
}

void VirtualDisplay::DelayReads(uint16_t port, int64_t count) {
  State& s = *state_;
  if (count <= 0) return;
  if (port == s.DataPort() || port == s.ControlPort()) {
    // Reads of the display's own registers can matter one by one; they are rare.
    for (int64_t i = 0; i < count; ++i) (void)Inp32(port);
    return;
  }
  s.Touch();
  const int64_t step = s.options.busTimeNs;
  if (step > 0 && count > (kTimeLimit - s.now) / step) {
    s.now = kTimeLimit;
  } else {
    s.now += count * step;
  }
}

void VirtualDisplay::BeginLine(int line) { state_->line = line; }

void VirtualDisplay::BeginRun() {
  State& s = *state_;
  // Enough time for anything: every wait of the data sheet has passed.
  s.now = std::min(std::max(s.now, int64_t{0}) + 1000000000, kTimeLimit);
  for (int i = 0; i < 2; ++i) {
    Chip& chip = s.chips[i];
    chip.riseTime = kNever;
    chip.previousRise = kNever;
    chip.busyUntil = kNever;
    chip.strictBusyUntil = kNever;
    chip.powerUpChecked = true;
    chip.transfersInRun = 0;
    chip.resetStep = 0;
    s.runStart[i] = chip.hd;
  }
  s.addressChanged = kNever;
  s.dataChanged = kNever;
  s.line = 0;
  s.lastLine = 0;
  s.history.clear();
  s.warnings.clear();
  s.droppedWarnings = 0;
  s.droppedAllStrict = true;
}

namespace {

void FillFrame(const Hd44780 (&chips)[2], bool secondChip, const Geometry& geometry, DisplayFrame& frame) {
  frame.columns = geometry.columns;
  frame.rows = geometry.rows;
  frame.codes.assign(static_cast<size_t>(geometry.columns) * static_cast<size_t>(geometry.rows), 0x20);
  frame.cgram.assign(chips[0].Cgram().begin(), chips[0].Cgram().end());
  if (secondChip) frame.cgram.insert(frame.cgram.end(), chips[1].Cgram().begin(), chips[1].Cgram().end());

  // The frame has one cursor: the first controller's, unless only the second one shows its own.
  const auto showsCursor = [](const Hd44780& chip) { return chip.DisplayOn() && (chip.CursorOn() || chip.BlinkOn()); };
  const int cursorChip = secondChip && !showsCursor(chips[0]) && showsCursor(chips[1]) ? 1 : 0;
  const Hd44780& lead = chips[cursorChip];
  frame.displayOn = chips[0].DisplayOn() || (secondChip && chips[1].DisplayOn());
  frame.fiveByTen = lead.FiveByTen() && !lead.TwoLines();
  frame.cursorOn = lead.CursorOn();
  frame.blinkOn = lead.BlinkOn();
  frame.cursorRow = -1;
  frame.cursorColumn = -1;

  // With two controllers, the first drives rows 1-2 and the second rows 3-4. With one, rows 3
  // and 4 continue rows 1 and 2 (a 20x4 glass is a folded 40-character, 2-line display).
  const int firstRows = secondChip ? std::min(geometry.rows, 2) : geometry.rows;
  for (int row = 0; row < geometry.rows; ++row) {
    const int chipIndex = row >= firstRows ? 1 : 0;
    const Hd44780& chip = chips[chipIndex];
    const int chipRow = chipIndex ? row - firstRows : row;
    const int line = chipRow % 2;
    const int offset = (chipRow / 2) * geometry.columns;
    for (int column = 0; column < geometry.columns; ++column) {
      const int address = chip.VisibleAddress(line, offset + column);
      if (address < 0) continue;  // a line the controller's mode does not drive stays blank
      frame.codes[static_cast<size_t>(row) * static_cast<size_t>(geometry.columns) + static_cast<size_t>(column)] =
          chip.Ddram(static_cast<uint8_t>(address));
      if (chipIndex == cursorChip && frame.cursorRow < 0 && !chip.AddressInCgram() &&
          address == chip.AddressCounter()) {
        frame.cursorRow = row;
        frame.cursorColumn = column;
      }
    }
  }
}

}  // namespace

DisplayFrame VirtualDisplay::Frame() const {
  const State& s = *state_;
  DisplayFrame frame;
  const Hd44780 chips[2] = {s.chips[0].hd, s.chips[1].hd};
  FillFrame(chips, s.secondChip, s.options.geometry, frame);
  return frame;
}

DisplayFrame VirtualDisplay::FrameAfterLine(int line) const {
  const State& s = *state_;
  Hd44780 chips[2] = {s.runStart[0], s.runStart[1]};
  for (const Cycle& cycle : s.history) {
    if (cycle.line > line) continue;
    if (cycle.flags & kCycleIgnored) continue;
    Hd44780& chip = chips[(cycle.flags & kCycleSecond) ? 1 : 0];
    const bool rs = (cycle.flags & kCycleRs) != 0;
    if (cycle.flags & kCycleRead) {
      (void)chip.EndRead(rs);
    } else {
      (void)chip.Write(rs, cycle.value);
    }
  }
  DisplayFrame frame;
  FillFrame(chips, s.secondChip, s.options.geometry, frame);
  return frame;
}

const std::vector<Warning>& VirtualDisplay::Warnings() const { return state_->KeptWarnings(); }

int VirtualDisplay::LastLine() const { return state_->lastLine; }

const ModelOptions& VirtualDisplay::Options() const { return state_->options; }

}  // namespace display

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
#include <charconv>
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

// Writes ns as the messages show durations: three significant digits in the unit that suits,
// "230 ns", "1.52 ms", "4.1 ms", exactly as printf's %.3g would write ns / unit.
void AppendEnglishDuration(std::string& out, int64_t ns) {
  char text[32];
  char* const end = text + sizeof text;
  if (ns < 1000) {
    out.append(text, std::to_chars(text, end, ns).ptr);
    out += " ns";
    return;
  }
  std::string_view unit = " s";
  int unitDigits = 9;
  if (ns < 999500) {
    unit = " \xC2\xB5s";
    unitDigits = 3;
  } else if (ns < 999500000) {
    unit = " ms";
    unitDigits = 6;
  }
  // Rounding ns itself to three digits gives printf's digits except at an exact tie, where the
  // binary value of ns / unit decides, and past 10^15 ns, where that value is too coarse for the
  // argument; those, and texts that need an exponent, go through to_chars.
  constexpr int64_t kExactBelow = 1000000000000000;
  if (ns < kExactBelow) {
    int digits = 4;
    int64_t scale = 10;  // 10^(digits - 3)
    while (digits < 16 && ns >= scale * 1000) {
      ++digits;
      scale *= 10;
    }
    int64_t kept = ns / scale;
    const int64_t rest = ns % scale;
    int whole = digits - unitDigits;  // digits before the point
    if (2 * rest != scale) {
      if (2 * rest > scale) ++kept;
      if (kept == 1000) {
        kept = 100;
        ++whole;
      }
      if (whole >= 1 && whole <= 3) {
        const char three[3] = {static_cast<char>('0' + kept / 100), static_cast<char>('0' + kept / 10 % 10),
                               static_cast<char>('0' + kept % 10)};
        int fraction = 3 - whole;
        while (fraction > 0 && three[whole + fraction - 1] == '0') --fraction;
        out.append(three, static_cast<size_t>(whole));
        if (fraction > 0) {
          out += '.';
          out.append(three + whole, static_cast<size_t>(fraction));
        }
        out += unit;
        return;
      }
    }
  }
  const double scaled = static_cast<double>(ns) / (unitDigits == 3 ? 1e3 : unitDigits == 6 ? 1e6 : 1e9);
  out.append(text, std::to_chars(text, end, scaled, std::chars_format::general, 3).ptr);
  out += unit;
}

// The same digits in Russian: a decimal comma and the Russian units, "230 нс", "1,52 мс".
void AppendRussianDuration(std::string& out, int64_t ns) {
  const size_t start = out.size();
  AppendEnglishDuration(out, ns);
  const size_t space = out.find(' ', start);
  std::replace(out.begin() + static_cast<ptrdiff_t>(start), out.begin() + static_cast<ptrdiff_t>(space), '.', ',');
  const std::string_view unit = std::string_view(out).substr(space);
  const char* russian = unit == " ns" ? " нс" : unit == " ms" ? " мс" : unit == " s" ? " с" : " мкс";
  out.replace(space, std::string::npos, russian);
}

// Pieces of a message besides plain text.
struct Ns {  // a duration
  int64_t ns;
};
struct HexByte {  // "0x41"
  unsigned byte;
};
struct TransferText {  // "instruction 0x01 (clear display)" or "data byte 0x41 ('A')"
  bool rs;
  uint8_t byte;
};

void Append(std::string& out, std::string_view text) { out += text; }
void Append(std::string& out, Ns duration) { AppendEnglishDuration(out, duration.ns); }
void Append(std::string& out, HexByte hex) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const char text[4] = {'0', 'x', kDigits[(hex.byte >> 4) & 0x0F], kDigits[hex.byte & 0x0F]};
  out.append(text, sizeof text);
}
void Append(std::string& out, TransferText transfer) {
  if (!transfer.rs) {
    out += "instruction ";
    Append(out, HexByte{transfer.byte});
    out += " (";
    out += Hd44780::InstructionName(transfer.byte);
    out += ')';
    return;
  }
  out += "data byte ";
  Append(out, HexByte{transfer.byte});
  if (transfer.byte >= 0x20 && transfer.byte < 0x7F) {
    out += " ('";
    out += static_cast<char>(transfer.byte);
    out += "')";
  }
}

const char* RussianInstructionName(uint8_t b) {
  if (b & 0x80) return "установка адреса DDRAM";
  if (b & 0x40) return "установка адреса CGRAM";
  if (b & 0x20) return "выбор режима работы";
  if (b & 0x10) return "сдвиг курсора или изображения";
  if (b & 0x08) return "включение и выключение изображения и курсора";
  if (b & 0x04) return "режим ввода";
  if (b & 0x02) return "курсор в начало";
  if (b & 0x01) return "очистка экрана";
  return "пустая команда";
}

// Russian wording of the pieces that have words; plain text and hex bytes are the same.
void AppendRussian(std::string& out, std::string_view text) { out += text; }
void AppendRussian(std::string& out, HexByte hex) { Append(out, hex); }
void AppendRussian(std::string& out, Ns duration) { AppendRussianDuration(out, duration.ns); }
void AppendRussian(std::string& out, TransferText transfer) {
  out += transfer.rs ? "байт данных " : "команда ";
  Append(out, HexByte{transfer.byte});
  if (!transfer.rs) {
    out += " (";
    out += RussianInstructionName(transfer.byte);
    out += ')';
  } else if (transfer.byte >= 0x20 && transfer.byte < 0x7F) {
    out += " ('";
    out += static_cast<char>(transfer.byte);
    out += "')";
  }
}

// "следующая запись пришла" or "следующее чтение пришло": the verb follows the noun's gender.
const char* RussianNextAccess(std::string_view access) {
  return access == "read" ? "следующее чтение пришло" : "следующая запись пришла";
}

// A warning's text, built in one buffer.
template <typename... Pieces>
std::string Message(const Pieces&... pieces) {
  std::string out;
  out.reserve(256);
  (Append(out, pieces), ...);
  return out;
}
template <typename... Pieces>
std::string RussianMessage(const Pieces&... pieces) {
  std::string out;
  out.reserve(384);
  (AppendRussian(out, pieces), ...);
  return out;
}

// "1 предупреждение", "3 предупреждения", "200 предупреждений".
std::string RussianWarningCount(int64_t n) {
  const int64_t lastTwo = n % 100;
  const int64_t last = n % 10;
  const char* ending = (lastTwo >= 11 && lastTwo <= 14) ? "й" : last == 1 ? "е" : (last >= 2 && last <= 4) ? "я" : "й";
  return std::to_string(n) + " предупреждени" + ending;
}

// One bus cycle as history keeps it: the transfer latched when E fell.
struct Cycle {
  int32_t line = 0;
  uint8_t value = 0;
  uint8_t flags = 0;
};
static_assert(sizeof(Cycle) == 8, "the history's entry size is part of its memory bound");
constexpr uint8_t kCycleRs = 0x01;
constexpr uint8_t kCycleRead = 0x02;
constexpr uint8_t kCycleSecond = 0x04;   // the second controller's (E2)
constexpr uint8_t kCycleIgnored = 0x08;  // the controller was busy and ignored it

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
  Hd44780 runStart[2];
  bool secondChip = false;
  bool russian = false;  // the warnings' language

  // The history is history[0, historySize): the vector is only its storage, kept from run to
  // run, so that recording a cycle is a few stores.
  std::vector<Cycle> history;
  size_t historySize = 0;
  size_t historyRoom = 0;  // history.size()
  std::vector<Warning> warnings;
  size_t warningsKept = 0;  // at most kMaxWarnings; the summary entry is not counted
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

  bool Rs() const { return (pins & kPinRs) != 0; }
  bool Rw() const { return (pins & kPinRw) != 0; }
  bool DataDriven() const { return (pins & kPinDriven) != 0; }

  void Tick() { now = std::min(now + busTimeNs, kTimeLimit); }
  void Touch() { lineTouched = true; }
  int LastLine() const { return lineTouched ? std::max(lastLine, line) : lastLine; }
  void BeginLine(int next) {
    lastLine = LastLine();
    lineTouched = false;
    line = next;
  }

  // Messages are made only for the warnings that are kept, out of line: past the cap a warning
  // is only counted, so a script that is wrong on every line costs no more to model than a good one.
  template <typename MakeMessage>
  LCD_HOT void Warn(int chip, MakeMessage&& makeMessage, bool strictOnly = false) {
    if (warningsKept == kMaxWarnings) {
      ++droppedWarnings;
      droppedAllStrict = droppedAllStrict && strictOnly;
      return;
    }
    Keep(chip, makeMessage, strictOnly);
  }

  template <typename MakeMessage>
  [[gnu::noinline]] void Keep(int chip, MakeMessage& makeMessage, bool strictOnly) {
    std::string message = makeMessage();
    if (secondChip && chip == 1) {
      message = (russian ? "второй контроллер (E2): " : "second controller (E2): ") + message;
    }
    warnings.push_back({line, std::move(message), strictOnly});
    ++warningsKept;
  }

  // The warnings with, past the cap, one closing entry that counts the rest.
  const std::vector<Warning>& KeptWarnings() {
    if (droppedWarnings == 0) return warnings;
    const std::string summary =
        russian ? "не показано ещё " + RussianWarningCount(droppedWarnings) + " (сохраняются только первые " +
                      std::to_string(kMaxWarnings) + ")"
                : std::to_string(droppedWarnings) + " more warning" + (droppedWarnings == 1 ? "" : "s") +
                      " not shown (only the first " + std::to_string(kMaxWarnings) + " are kept)";
    if (warnings.size() == kMaxWarnings) warnings.push_back({});
    warnings.back() = {0, summary, droppedAllStrict};
    return warnings;
  }

  LCD_HOT void Record(uint8_t value, uint8_t flags) {
    if (historySize == historyRoom) [[unlikely]] {
      history.resize(std::max<size_t>(1024, 2 * historySize));
      historyRoom = history.size();
    }
    Cycle& cycle = history[historySize++];
    cycle.line = line;
    cycle.value = value;
    cycle.flags = flags;
  }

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
  LCD_HOT bool Busy(int index, Chip& chip, const char* access);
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
    const char* what = rsMoved && rwMoved ? "RS and R/W" : rsMoved ? "RS" : "R/W";
    Warn(i, [&] {
      if (russian) {
        return RussianMessage(what, rsMoved && rwMoved ? " изменились" : " изменился", " при высоком уровне E",
                              newE[i] ? "" : " (в той же записи, что опустила E)",
                              ": по документации RS и R/W должны быть неизменны от 40 нс до подъёма E "
                              "до 10 нс после его спада");
      }
      return Message(what, " changed while E was high", newE[i] ? "" : " (in the write that lowered it)",
                     ": the data sheet needs RS and R/W steady from 40 ns before E rises until 10 ns after it falls");
    });
  }
}

void VirtualDisplay::State::CheckContention() {
  // The port and a controller driving DB0-DB7 at once.
  bool clash = false;
  for (int i = 0; i < (secondChip ? 2 : 1); ++i) {
    if (chips[i].e && chips[i].readCycle && DataDriven()) chips[i].contended = clash = true;
  }
  if (clash && !contention) {
    Warn(0, [&] {
      if (russian) {
        return std::string(
            "конфликт на шине: цикл чтения (R/W высокий, E высокий), пока порт сам управляет линиями данных "
            "(C5 сброшен); индикатор и порт одновременно выдают сигналы на DB0-DB7, и это может повредить любой из "
            "них; "
            "по документации перед чтением линии данных порта нужно переключить на ввод (C5 установлен)");
      }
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
  chip.readCycle = Rw();
  chip.contended = false;
  if (now - chip.previousRise < kMinECycle) [[unlikely]] {
    const int64_t cycle = now - chip.previousRise;
    Warn(index, [&] {
      if (russian) {
        return RussianMessage("E поднялся снова через ", Ns{cycle},
                              " после предыдущего подъёма; по документации период E должен быть не меньше ",
                              Ns{kMinECycle}, " (не хватает ", Ns{kMinECycle - cycle}, ")");
      }
      return Message("E rose again ", Ns{cycle}, " after it last rose; the data sheet needs an E cycle of at least ",
                     Ns{kMinECycle}, " (", Ns{kMinECycle - cycle}, " short)");
    });
  }
  if (addressChangedNow) [[unlikely]] {
    Warn(index, [&] {
      if (russian) {
        return RussianMessage("RS или R/W изменились в той же записи, что подняла E: по документации они должны "
                              "быть неизменны за ",
                              Ns{kMinAddressSetup}, " до подъёма E, поэтому сначала установите их при низком уровне E");
      }
      return Message("RS or R/W changed in the same write that raised E: the data sheet needs them steady ",
                     Ns{kMinAddressSetup}, " before E rises, so set them with E low first");
    });
  } else if (now - addressChanged < kMinAddressSetup) [[unlikely]] {
    const int64_t setup = now - addressChanged;
    Warn(index, [&] {
      if (russian) {
        return RussianMessage("E поднялся через ", Ns{setup}, " после изменения RS или R/W; по документации нужно ",
                              Ns{kMinAddressSetup}, " (не хватает ", Ns{kMinAddressSetup - setup}, ")");
      }
      return Message("E rose ", Ns{setup}, " after RS or R/W changed; the data sheet needs ", Ns{kMinAddressSetup},
                     " (", Ns{kMinAddressSetup - setup}, " short)");
    });
  }
}

void VirtualDisplay::State::FallE(int index) {
  Chip& chip = chips[index];
  const int64_t pulse = now - chip.riseTime;
  if (pulse < kMinEPulse) [[unlikely]] {
    Warn(index, [&] {
      if (russian) {
        return RussianMessage("E держался в высоком уровне всего ", Ns{pulse}, "; по документации нужно не меньше ",
                              Ns{kMinEPulse}, " (не хватает ", Ns{kMinEPulse - pulse}, ")");
      }
      return Message("E was high for only ", Ns{pulse}, "; the data sheet needs at least ", Ns{kMinEPulse}, " (",
                     Ns{kMinEPulse - pulse}, " short)");
    });
  }
  if (chip.readCycle) [[unlikely]] {
    return EndRead(index);
  }
  if (Rw()) return;  // R/W rose while E was high: already reported
  if (!DataDriven()) [[unlikely]] {
    Warn(index, [&] {
      if (russian) {
        return std::string(
            "E опустился, когда линии данных порта были переключены на ввод (C5 установлен): контроллер "
            "принял то, что случайно оказалось на линиях, которыми никто не управлял, так что этот байт потерян");
      }
      return std::string(
          "E fell while the port's data lines were switched to input (C5 set): the controller latched "
          "whatever the open lines held, so this byte is lost");
    });
    return;
  }
  const int64_t setup = now - dataChanged;
  if (setup < kMinDataSetup) [[unlikely]] {
    Warn(index, [&] {
      if (russian) {
        return RussianMessage("линии данных изменились за ", Ns{setup},
                              " до спада E; по документации они должны быть неизменны за ", Ns{kMinDataSetup},
                              " до него (не хватает ", Ns{kMinDataSetup - setup}, ")");
      }
      return Message("the data lines changed ", Ns{setup}, " before E fell; the data sheet needs them steady ",
                     Ns{kMinDataSetup}, " before (", Ns{kMinDataSetup - setup}, " short)");
    });
  }
  Latch(index);
}

void VirtualDisplay::State::EndRead(int index) {
  Chip& chip = chips[index];
  const bool rs = Rs();
  if (!Rw()) return;  // R/W changed while E was high: already reported, nothing latched
  if (chip.contended) return;  // reported as contention; what such a read does is not modelled
  if (rs && now < chip.strictBusyUntil && Busy(index, chip, "read")) {
    Record(0, static_cast<uint8_t>(kCycleRead | kCycleRs | kCycleIgnored | (index ? kCycleSecond : 0)));
    return;
  }
  const Hd44780::Transfer transfer = chip.hd.EndRead(rs);
  Record(0, static_cast<uint8_t>(kCycleRead | (rs ? kCycleRs : 0) | (index ? kCycleSecond : 0)));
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
bool VirtualDisplay::State::Busy(int index, Chip& chip, const char* access) {
  const int64_t since = now - chip.runningSince;
  if (now < chip.busyUntil) {
    Warn(index, [&] {
      if (russian) {
        return RussianMessage(TransferText{chip.runningRs, chip.runningByte}, " ещё выполняется: ",
                              RussianNextAccess(access), " через ", Ns{since}, ", а контроллеру нужно ",
                              Ns{chip.busyUntil - chip.runningSince}, "; контроллер это обращение пропустил");
      }
      return Message(TransferText{chip.runningRs, chip.runningByte}, " still running: the next ", access, " came ",
                     Ns{since}, " after it, the controller needs ", Ns{chip.busyUntil - chip.runningSince},
                     "; it was ignored");
    });
    return true;
  }
  Warn(
      index,
      [&] {
        if (russian) {
          return RussianMessage(TransferText{chip.runningRs, chip.runningByte},
                                " может ещё выполняться на контроллере с самой низкой частотой, которую допускает "
                                "документация (190 кГц): ",
                                RussianNextAccess(access), " через ", Ns{since}, ", а на такой частоте нужно ",
                                Ns{chip.strictBusyUntil - chip.runningSince});
        }
        return Message(TransferText{chip.runningRs, chip.runningByte},
                       " may still be running on a controller at the slowest clock the data sheet allows (190 kHz): "
                       "the next ",
                       access, " came ", Ns{since}, " after it, it needs ",
                       Ns{chip.strictBusyUntil - chip.runningSince}, " there");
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
        if (russian) {
          return RussianMessage("сброс командами: ", chip.resetStep == 1 ? "вторая" : "третья",
                                " команда выбора режима работы (function set) пришла через ", Ns{waited}, " после ",
                                chip.resetStep == 1 ? "первой" : "второй", "; по документации нужно больше ",
                                Ns{needed}, " (не хватает ", Ns{needed - waited}, ")");
        }
        return Message("reset by instruction: the ", chip.resetStep == 1 ? "second" : "third", " function set came ",
                       Ns{waited}, " after the ", chip.resetStep == 1 ? "first" : "second",
                       "; the data sheet needs more than ", Ns{needed}, " (", Ns{needed - waited}, " short)");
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
    if (russian) {
      return RussianMessage("первая запись пришла через ", Ns{now},
                            " после включения питания; по документации нужно больше ", Ns{kPowerUpWaitNs},
                            " (не хватает ", Ns{kPowerUpWaitNs - now}, ")",
                            resetting ? "; контроллер ещё выполнял внутренний сброс и пропустил её" : "");
    }
    return Message("the first write came ", Ns{now}, " after power-up; the data sheet needs more than ",
                   Ns{kPowerUpWaitNs}, " (", Ns{kPowerUpWaitNs - now}, " short)",
                   resetting ? "; the controller was still resetting itself and ignored it" : "");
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
  if (!ignored && now < chip.strictBusyUntil) ignored = Busy(index, chip, "write");
  CheckResetSequence(index, chip, rs, data);
  const uint8_t flags = static_cast<uint8_t>((rs ? kCycleRs : 0) | (index ? kCycleSecond : 0));
  if (ignored) {
    Record(data, static_cast<uint8_t>(flags | kCycleIgnored));
    return;
  }
  Record(data, flags);
  const Hd44780::Transfer transfer = chip.hd.Write(rs, data);
  if (!transfer.complete) return;
  if (!rs && (transfer.byte & 0x80) && !chip.hd.AddressExists(transfer.byte & 0x7F)) [[unlikely]] {
    Warn(index, [&] {
      if (russian) {
        return RussianMessage("установка адреса DDRAM ", HexByte{transfer.byte & 0x7Fu}, ": такого адреса нет в ",
                              chip.hd.TwoLines() ? "двухстрочном режиме (0x00-0x27 и 0x40-0x67)"
                                                 : "однострочном режиме (0x00-0x4F)",
                              ", поэтому символы, записанные туда, потеряны");
      }
      return Message("set DDRAM address ", HexByte{transfer.byte & 0x7Fu}, ": no such address in ",
                     chip.hd.TwoLines() ? "2-line mode (0x00-0x27 and 0x40-0x67)" : "1-line mode (0x00-0x4F)",
                     ", so the characters written there are lost");
    });
  }
  Run(chip, rs, transfer.byte);
}

VirtualDisplay::VirtualDisplay(ModelOptions options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.options = options;
  s.options.busTimeNs = std::clamp<int64_t>(s.options.busTimeNs, 0, 1000000000);
  s.busTimeNs = s.options.busTimeNs;
  s.dataPort = s.options.base;
  s.controlPort = static_cast<uint16_t>(s.options.base + 2);
  s.secondChip = s.options.wiring.e2 >= 0;
  s.russian = s.options.language == WarningLanguage::kRussian;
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
  if (step > 0 && count > (kTimeLimit - s.now) / step) {
    s.now = kTimeLimit;
  } else {
    s.now += count * step;
  }
}

void VirtualDisplay::BeginLine(int line) { state_->BeginLine(line); }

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
    chip.transferredInRun = false;
    chip.resetStep = 0;
    s.runStart[i] = chip.hd;
  }
  s.addressChanged = kNever;
  s.dataChanged = kNever;
  s.line = 0;
  s.lastLine = 0;
  s.lineTouched = false;
  s.historySize = 0;
  s.warnings.clear();
  s.warningsKept = 0;
  s.droppedWarnings = 0;
  s.droppedAllStrict = true;
}

namespace {

void FillFrame(const Hd44780& first, const Hd44780& second, bool secondChip, const Geometry& geometry,
               DisplayFrame& frame) {
  const Hd44780* const chips[2] = {&first, &second};
  frame.columns = geometry.columns;
  frame.rows = geometry.rows;
  frame.codes.assign(static_cast<size_t>(geometry.columns) * static_cast<size_t>(geometry.rows), 0x20);
  frame.cgram.assign(first.Cgram().begin(), first.Cgram().end());
  if (secondChip) frame.cgram.insert(frame.cgram.end(), second.Cgram().begin(), second.Cgram().end());

  // The frame has one cursor: the first controller's, unless only the second one shows its own.
  const auto showsCursor = [](const Hd44780& chip) { return chip.DisplayOn() && (chip.CursorOn() || chip.BlinkOn()); };
  const int cursorChip = secondChip && !showsCursor(first) && showsCursor(second) ? 1 : 0;
  const Hd44780& lead = *chips[cursorChip];
  frame.displayOn = first.DisplayOn() || (secondChip && second.DisplayOn());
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
    const Hd44780& chip = *chips[chipIndex];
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
  FillFrame(s.chips[0].hd, s.chips[1].hd, s.secondChip, s.options.geometry, frame);
  return frame;
}

DisplayFrame VirtualDisplay::FrameAfterLine(int line) const {
  const State& s = *state_;
  Hd44780 chips[2] = {s.runStart[0], s.runStart[1]};
  for (size_t i = 0; i < s.historySize; ++i) {
    const Cycle& cycle = s.history[i];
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
  FillFrame(chips[0], chips[1], s.secondChip, s.options.geometry, frame);
  return frame;
}

const std::vector<Warning>& VirtualDisplay::Warnings() const { return state_->KeptWarnings(); }

int VirtualDisplay::LastLine() const { return state_->LastLine(); }

const ModelOptions& VirtualDisplay::Options() const { return state_->options; }

uint32_t VirtualDisplay::DrivenRows() const {
  const State& s = *state_;
  const Geometry& geometry = s.options.geometry;
  // Rows map to controllers and lines as in FillFrame.
  const int firstRows = s.secondChip ? std::min(geometry.rows, 2) : geometry.rows;
  uint32_t rows = 0;
  for (int row = 0; row < geometry.rows; ++row) {
    const int chipIndex = row >= firstRows ? 1 : 0;
    const int chipRow = chipIndex ? row - firstRows : row;
    if (s.chips[chipIndex].hd.VisibleAddress(chipRow % 2, 0) >= 0) rows |= 1u << row;
  }
  return rows;
}

#undef LCD_HOT
#undef LCD_COLD

}  // namespace display

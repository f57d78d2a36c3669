// Faults between port and controller, controller start states and contrast faults, played through
// the virtual display.
#include "display/faults.h"

#include <algorithm>
#include <array>
#include <utility>

#include "lcdtest/port_writer.h"
#include "lcdtest/script_error.h"
#include "lcdtest/script_player.h"

namespace display {
namespace {

struct KindName {
  FaultKind kind;
  std::string_view name;
};
// Kinds without a data line; the data-line kinds are named "dN-open", "dN-ground", "dN-dM-swapped".
constexpr std::array<KindName, 14> kNames = {{
    {FaultKind::kNibblesSwapped, "nibbles-swapped"},
    {FaultKind::kFourBitWiring, "4bit-wiring"},
    {FaultKind::kRsOpen, "rs-open"},
    {FaultKind::kRsLow, "rs-low"},
    {FaultKind::kRsHigh, "rs-high"},
    {FaultKind::kRsESwapped, "rs-e-swapped"},
    {FaultKind::kRwRead, "rw-read"},
    {FaultKind::kE2Open, "e2-open"},
    {FaultKind::kStartEightBit, "start-8bit"},
    {FaultKind::kStartFourBit, "start-4bit"},
    {FaultKind::kStartMidNibble, "start-mid-nibble"},
    {FaultKind::kStartInReset, "start-in-reset"},
    {FaultKind::kContrastHigh, "contrast-high"},
    {FaultKind::kContrastLow, "contrast-low"},
}};

// The display's four control lines as levels (true: high).
struct Lines {
  bool e = false;
  bool rs = false;
  bool rw = false;
  bool e2 = false;
};

Lines Decode(const Wiring& w, uint8_t control) {
  return {PinLevel(control, w.e), PinLevel(control, w.rs), PinLevel(control, w.rw), PinLevel(control, w.e2)};
}

// The control register value that puts `lines` on the wiring's bits; other bits as in `control`.
uint8_t Encode(const Wiring& w, const Lines& lines, uint8_t control) {
  const std::pair<int, bool> drive[] = {{w.e, lines.e}, {w.rs, lines.rs}, {w.rw, lines.rw}, {w.e2, lines.e2}};
  for (const auto& [bit, level] : drive) {
    if (bit < 0 || bit > 7) continue;
    const auto mask = static_cast<uint8_t>(1u << bit);
    const bool set = level != ((kControlInverted & mask) != 0);
    control = static_cast<uint8_t>(set ? control | mask : control & ~mask);
  }
  return control;
}

bool IsWiringFault(FaultKind kind) { return kind <= FaultKind::kE2Open; }

// One strobed write of the previous program, E (and E2) together, then time for it to execute.
void Strobe(VirtualDisplay& model, const ModelOptions& options, bool rs, uint8_t byte) {
  const auto control = static_cast<uint16_t>(options.base + lcdtest::kControlOffset);
  const uint8_t low = Encode(options.wiring, {false, rs, false, false}, 0);
  model.Out32(control, low);
  model.Out32(options.base, byte);
  model.Out32(control, Encode(options.wiring, {true, rs, false, true}, 0));
  model.Out32(control, low);
  model.DelayReads(lcdtest::kDelayPort, 3000);  // longer than any instruction runs
}

// Brings the controllers (in the state the internal reset left) to a start state with the
// writes a previous program would have made. The previous program ran the display on 2 lines.
void EnterStartState(VirtualDisplay& model, const ModelOptions& options, FaultKind kind) {
  switch (kind) {
    case FaultKind::kStartEightBit:
      Strobe(model, options, false, 0x38);
      Strobe(model, options, false, 0x0C);
      break;
    case FaultKind::kStartFourBit:
    case FaultKind::kStartMidNibble:
      Strobe(model, options, false, 0x28);  // an 8-bit write: the interface becomes 4 bits
      Strobe(model, options, false, 0x00);  // display on, as two nibbles
      Strobe(model, options, false, 0xC0);
      // The first nibble of a digit (0x30-0x39), the previous program stopped before the second.
      if (kind == FaultKind::kStartMidNibble) Strobe(model, options, true, 0x30);
      break;
    default:
      return;
  }
  model.BeginRun();
}

}  // namespace

std::vector<Fault> AllFaults(const Wiring& wiring) {
  std::vector<Fault> faults;
  for (int line = 0; line < 8; ++line) faults.push_back({FaultKind::kDataOpen, line});
  for (int line = 0; line < 8; ++line) faults.push_back({FaultKind::kDataGrounded, line});
  for (int line = 0; line < 7; ++line) faults.push_back({FaultKind::kDataSwapped, line});
  for (const KindName& entry : kNames) {
    if (entry.kind == FaultKind::kE2Open && wiring.e2 < 0) continue;
    faults.push_back({entry.kind, 0});
  }
  return faults;
}

std::vector<Fault> StartStates() {
  std::vector<Fault> states;
  for (const KindName& entry : kNames) {
    if (IsStartState({entry.kind, 0})) states.push_back({entry.kind, 0});
  }
  return states;
}

bool IsStartState(Fault fault) {
  return fault.kind >= FaultKind::kStartEightBit && fault.kind <= FaultKind::kStartInReset;
}

std::string FaultName(Fault fault) {
  const std::string d = "d" + std::to_string(fault.line);
  switch (fault.kind) {
    case FaultKind::kDataOpen:
      return d + "-open";
    case FaultKind::kDataGrounded:
      return d + "-ground";
    case FaultKind::kDataSwapped:
      return d + "-d" + std::to_string(fault.line + 1) + "-swapped";
    default:
      break;
  }
  for (const KindName& entry : kNames) {
    if (entry.kind == fault.kind) return std::string(entry.name);
  }
  return {};
}

std::optional<Fault> ParseFaultName(std::string_view name) {
  for (const KindName& entry : kNames) {
    if (entry.name == name) return Fault{entry.kind, 0};
  }
  if (name.size() < 3 || name[0] != 'd' || name[1] < '0' || name[1] > '7') return std::nullopt;
  const int line = name[1] - '0';
  const std::string_view rest = name.substr(2);
  if (rest == "-open") return Fault{FaultKind::kDataOpen, line};
  if (rest == "-ground") return Fault{FaultKind::kDataGrounded, line};
  if (line < 7 && rest == "-d" + std::to_string(line + 1) + "-swapped") return Fault{FaultKind::kDataSwapped, line};
  return std::nullopt;
}

DisplayFrame VisibleFrame(const FaultGlass& glass) {
  DisplayFrame frame = glass.frame;
  if (glass.faded) {
    frame.displayOn = false;
    for (DisplayFrame::Controller& controller : frame.controllers) controller.displayOn = false;
  } else if (glass.darkCells.size() == frame.codes.size()) {
    // Every dot of a scanned cell is dark, whatever the RAM holds and whether the display is on:
    // drawn as user-defined characters whose every dot is on.
    frame.displayOn = true;
    frame.cursorOn = frame.blinkOn = false;
    frame.cursorRow = frame.cursorColumn = -1;
    for (DisplayFrame::Controller& controller : frame.controllers) controller = {true, -1, -1, false, false};
    // One full pattern table per controller, the rows of a second one that is not wired included
    // (the frame holds no CGRAM of its own for it).
    frame.cgram.assign(64 * std::max<size_t>(frame.controllers.size(), 1), uint8_t{0x1F});
    for (size_t i = 0; i < frame.codes.size(); ++i) frame.codes[i] = glass.darkCells[i] ? 0x00 : 0x20;
  }
  return frame;
}

DisplayFrame SameLook(const FaultGlass& glass) {
  const DisplayFrame visible = VisibleFrame(glass);
  DisplayFrame look;
  look.columns = visible.columns;
  look.rows = visible.rows;
  look.codes = visible.codes;
  look.displayOn = true;
  // A row whose controller has its display off shows blanks.
  for (int row = 0; row < visible.rows; ++row) {
    if (visible.ControllerOf(row).displayOn) continue;
    std::fill_n(look.codes.begin() + static_cast<ptrdiff_t>(row) * visible.columns, visible.columns, uint8_t{0x20});
  }
  // A cursor counts where it is seen.
  bool cursorSeen = false;
  const size_t controllers = std::max<size_t>(visible.controllers.size(), 1);
  for (size_t i = 0; i < controllers; ++i) {
    const DisplayFrame::Controller c = visible.controllers.empty() ? visible.ControllerOf(0) : visible.controllers[i];
    const bool shown = c.displayOn && (c.cursorOn || c.blinkOn) && c.cursorRow >= 0;
    cursorSeen = cursorSeen || shown;
    look.controllers.push_back(shown ? DisplayFrame::Controller{true, c.cursorRow, c.cursorColumn, c.cursorOn, c.blinkOn}
                                     : DisplayFrame::Controller{true, -1, -1, false, false});
  }
  const bool blank = std::all_of(look.codes.begin(), look.codes.end(), [](uint8_t code) { return code == 0x20; });
  look.fiveByTen = visible.fiveByTen && !(blank && !cursorSeen);
  // The patterns matter only while a user-defined character is on the glass.
  if (std::any_of(look.codes.begin(), look.codes.end(), [](uint8_t code) { return code < 0x10; })) {
    look.cgram = visible.cgram;
  }
  return look;
}

FaultyPort::FaultyPort(lcdtest::PortIo& model, const ModelOptions& options, Fault fault)
    : model_(model),
      wiring_(options.wiring),
      modelWiring_(ModelWiring(options.wiring, fault)),
      dataPort_(options.base),
      controlPort_(static_cast<uint16_t>(options.base + lcdtest::kControlOffset)),
      fault_(fault) {}

Wiring FaultyPort::ModelWiring(const Wiring& wiring, Fault fault) {
  Wiring model = wiring;
  if (fault.kind == FaultKind::kRwRead && model.rw < 0) {
    for (int bit = 0; bit < 4; ++bit) {
      if (bit != model.e && bit != model.rs && bit != model.e2) {
        model.rw = bit;
        break;
      }
    }
  }
  return model;
}

uint8_t FaultyPort::Data(uint8_t value) const {
  const auto bit = static_cast<uint8_t>(1u << fault_.line);
  switch (fault_.kind) {
    case FaultKind::kDataOpen:
      return value | bit;
    case FaultKind::kDataGrounded:
      return static_cast<uint8_t>(value & ~bit);
    case FaultKind::kDataSwapped: {
      const auto pair = static_cast<uint8_t>(bit | bit << 1);
      const uint8_t both = value & pair;
      if (both == 0 || both == pair) return value;
      return static_cast<uint8_t>(value ^ pair);
    }
    case FaultKind::kNibblesSwapped:
      return static_cast<uint8_t>(value << 4 | value >> 4);
    case FaultKind::kFourBitWiring:
      return value | 0x0F;
    default:
      return value;
  }
}

uint8_t FaultyPort::Control(uint8_t value) const {
  Lines lines = Decode(wiring_, value);
  switch (fault_.kind) {
    case FaultKind::kRsOpen:
    case FaultKind::kRsHigh:
      lines.rs = true;
      break;
    case FaultKind::kRsLow:
      lines.rs = false;
      break;
    case FaultKind::kRsESwapped:
      std::swap(lines.e, lines.rs);
      break;
    case FaultKind::kRwRead:
      lines.rw = true;
      break;
    case FaultKind::kE2Open:
      lines.e2 = false;
      break;
    default:
      return value;
  }
  return Encode(modelWiring_, lines, value);
}

void FaultyPort::Out32(uint16_t port, uint8_t value) {
  if (port == dataPort_) {
    model_.Out32(port, Data(value));
  } else if (port == controlPort_) {
    model_.Out32(port, Control(value));
  } else {
    model_.Out32(port, value);
  }
}

uint8_t FaultyPort::Inp32(uint16_t port) {
  const uint8_t value = model_.Inp32(port);
  // The data lines carry the fault both ways: what reaches the port is changed the same way.
  return port == dataPort_ ? Data(value) : value;
}

void FaultyPort::DelayReads(uint16_t port, int64_t count) {
  if (port == dataPort_) {
    for (int64_t i = 0; i < count; ++i) (void)Inp32(port);
    return;
  }
  model_.DelayReads(port, count);
}

FaultGlass PlayWithFault(std::span<const std::span<const uint8_t>> scripts, const ModelOptions& options,
                         std::optional<Fault> fault, std::string* error) {
  ModelOptions modelOptions = options;
  modelOptions.fromPowerUp = fault && fault->kind == FaultKind::kStartInReset;
  if (fault) modelOptions.wiring = FaultyPort::ModelWiring(options.wiring, *fault);
  VirtualDisplay model(modelOptions);
  if (fault && IsStartState(*fault)) EnterStartState(model, modelOptions, fault->kind);

  std::optional<FaultyPort> faulty;
  if (fault && IsWiringFault(fault->kind)) faulty.emplace(model, options, *fault);
  lcdtest::PortIo& io = faulty ? static_cast<lcdtest::PortIo&>(*faulty) : model;
  lcdtest::PortWriter writer(io);
  writer.BaseAddress = options.base;
  for (size_t i = 0; i < scripts.size(); ++i) {
    if (i > 0) model.BeginRun();
    try {
      lcdtest::PlayTestScript(scripts[i], writer);
    } catch (const lcdtest::ScriptError& e) {
      if (error && error->empty()) *error = e.what();
    }
  }

  FaultGlass glass;
  glass.frame = model.Frame();
  if (fault && fault->kind == FaultKind::kContrastHigh) glass.darkCells = model.ScannedCells();
  if (fault && fault->kind == FaultKind::kContrastLow) glass.faded = true;
  return glass;
}

Diagnosis Diagnose(std::span<const std::span<const uint8_t>> scripts, const ModelOptions& options,
                   std::span<const Fault> faults) {
  Diagnosis diagnosis;
  std::vector<DisplayFrame> looks;
  diagnosis.groups.push_back({PlayWithFault(scripts, options, std::nullopt, &diagnosis.scriptError), {}, true});
  looks.push_back(SameLook(diagnosis.groups.front().glass));
  for (const Fault& fault : faults) {
    FaultGlass glass = PlayWithFault(scripts, options, fault);
    DisplayFrame look = SameLook(glass);
    const auto same = std::find(looks.begin(), looks.end(), look);
    if (same != looks.end()) {
      diagnosis.groups[static_cast<size_t>(same - looks.begin())].faults.push_back(fault);
      continue;
    }
    diagnosis.groups.push_back({std::move(glass), {fault}, false});
    looks.push_back(std::move(look));
  }
  return diagnosis;
}

}  // namespace display

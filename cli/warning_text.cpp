// The English wording of every warning kind, in one place.
#include "cli/warning_text.h"

#include <string_view>

#include "display/hd44780.h"

namespace cli {
namespace {

using display::Warning;
using display::WarningKind;

// Durations in this language's units.
constexpr display::DurationWords kWords = {"ns", "\xC2\xB5s", "ms", "s", '.'};
using Ns = display::Duration;

// "instruction 0x01 (clear display)" or "data byte 0x41 ('A')".
void AppendTransfer(display::SentenceWriter& out, bool rs, uint8_t byte) {
  // rs set means the byte went to the data register, clear means it was an instruction.
  out.Say(rs ? "data byte " : "instruction ");
  out.Say(display::HexByte{byte});
  if (!rs) {
    out.Say(" (", display::Hd44780::InstructionName(byte), ")");
  } else if (byte >= 0x20 && byte < 0x7F) {
    out.Say(" ('", std::string_view(reinterpret_cast<const char*>(&byte), 1), "')");
  }
}

// The shortfall is required minus measured: required 450 ns, measured 300 ns gives a shortfall of
// 150 ns.
void AppendShort(display::SentenceWriter& out, const Warning& w) {
  out.Say(" (", Ns{w.requiredNs - w.measuredNs}, " short)");
}

}  // namespace

// Each kind assembles its sentence through one SentenceWriter with kWords; a warning from
// controller 1 is prefixed with the second controller, and any other value gets no prefix.
std::string WarningSentence(const Warning& w) {
  display::SentenceWriter out(kWords);
  if (w.controller == 1) out.Say("second controller (E2): ");
  // Names the access that followed, quoted only by the two "still running" kinds.
  const std::string_view access = w.read ? "read" : "write";
  switch (w.kind) {
    // The next access came before the instruction finished at the clock the model uses, so the
    // controller ignored it; kMayStillRun below is the case that only the slowest allowed clock
    // would miss.
    case WarningKind::kStillRunning:
      AppendTransfer(out, w.rs, w.byte);
      out.Say(" still running: the next ", access, " came ", Ns{w.measuredNs}, " after it, the controller needs ",
              Ns{w.requiredNs}, "; it was ignored");
      break;
    case WarningKind::kMayStillRun:
      AppendTransfer(out, w.rs, w.byte);
      out.Say(" may still be running on a controller at the slowest clock the data sheet allows (190 kHz): the next ",
              access, " came ", Ns{w.measuredNs}, " after it, it needs ", Ns{w.requiredNs}, " there");
      break;
    case WarningKind::kECycleShort:
      out.Say("E rose again ", Ns{w.measuredNs}, " after it last rose; the data sheet needs an E cycle of at least ",
              Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kAddressInRisingWrite:
      out.Say("RS or R/W changed in the same write that raised E: the data sheet needs them steady ", Ns{w.requiredNs},
              " before E rises, so set them with E low first");
      break;
    case WarningKind::kAddressSetupShort:
      out.Say("E rose ", Ns{w.measuredNs}, " after RS or R/W changed; the data sheet needs ", Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kEPulseShort:
      out.Say("E was high for only ", Ns{w.measuredNs}, "; the data sheet needs at least ", Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    // The two flags choose "RS and R/W", "RS" or "R/W", and "R/W" is used whenever rsMoved is
    // false; eStillHigh false means the change came in the very write that lowered E.
    case WarningKind::kAddressMovedWithEHigh:
      out.Say(w.rsMoved && w.rwMoved ? "RS and R/W"
              : w.rsMoved            ? "RS"
                                     : "R/W",
              " changed while E was high", w.eStillHigh ? "" : " (in the write that lowered it)",
              ": the data sheet needs RS and R/W steady from 40 ns before E rises until 10 ns after it falls");
      break;
    case WarningKind::kDataSetupShort:
      out.Say("the data lines changed ", Ns{w.measuredNs}, " before E fell; the data sheet needs them steady ",
              Ns{w.requiredNs}, " before");
      AppendShort(out, w);
      break;
    case WarningKind::kLatchedOpenBus:
      out.Say(
          "E fell while the port's data lines were switched to input (C5 set): the controller latched whatever the "
          "open lines held, so this byte is lost");
      break;
    case WarningKind::kBusContention:
      out.Say(
          "bus contention: a read cycle (R/W high, E high) while the port drives the data lines (C5 clear); the "
          "display and the port both drive DB0-DB7, which can damage either; the data sheet's read needs the port's "
          "data lines switched to input (C5 set) first");
      break;
    case WarningKind::kResetWaitShort:
      // resetStep 2 reads as the second function set after the first; any other value reads as the
      // third after the second.
      out.Say("reset by instruction: the ", w.resetStep == 2 ? "second" : "third", " function set came ",
              Ns{w.measuredNs}, " after the ", w.resetStep == 2 ? "first" : "second",
              "; the data sheet needs more than ", Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kPowerUpWaitShort:
      out.Say("the first write came ", Ns{w.measuredNs}, " after power-up; the data sheet needs more than ",
              Ns{w.requiredNs});
      AppendShort(out, w);
      if (w.ignored) out.Say("; the controller was still resetting itself and ignored it");
      break;
    case WarningKind::kMissingDdramAddress:
      out.Say("set DDRAM address ");
      out.Say(display::HexByte{w.byte});
      // twoLines chooses which valid address ranges the sentence quotes.
      out.Say(": no such address in ", w.twoLines ? "2-line mode (0x00-0x27 and 0x40-0x67)" : "1-line mode (0x00-0x4F)",
              ", so the characters written there are lost");
      break;
    // count is how many warnings were dropped beyond the keptLimit that were kept; exactly one
    // drops the plural "s".
    case WarningKind::kMoreNotShown:
      out.Say(std::to_string(w.count), " more warning", w.count == 1 ? "" : "s", " not shown (only the first ",
              std::to_string(w.keptLimit), " are kept)");
      break;
  }
  return out.Take();
}

}  // namespace cli

// English fault wording. Module pins are those of the usual 14/16-pin header (1 GND, 2 +5 V,
// 3 V0, 4 RS, 5 R/W, 6 E, 7-14 DB0-DB7); port pins those of the DB-25 (D0-D7 on 2-9, C0 on 1,
// C1 on 14, C2 on 16, C3 on 17).
#include "cli/fault_text.h"

namespace cli {
namespace {

using display::FaultKind;

// Maps control bits C0 to C3 onto DB-25 pins 1, 14, 16 and 17; PortPin(2) gives "port pin 16
// (C2)". Any bit outside 0 to 3 gives the generic "the port".
std::string PortPin(int controlBit) {
  static constexpr int kPins[] = {1, 14, 16, 17};
  if (controlBit < 0 || controlBit > 3) return "the port";
  return "port pin " + std::to_string(kPins[controlBit]) + " (C" + std::to_string(controlBit) + ")";
}

// Short builders for the port line name ("D3") and the module line name ("DB3").
std::string D(int line) { return "D" + std::to_string(line); }
std::string Db(int line) { return "DB" + std::to_string(line); }
std::string DataPins(int line, const char* verb = "to") {
  return "port pin " + std::to_string(2 + line) + " (" + D(line) + ") " + verb + " module pin " + std::to_string(7 + line) + " (" +
         Db(line) + ")";
}

// Shared advice for the three kinds in which the controller starts in a state the script did not
// expect.
constexpr const char* kRestart =
    "switch the module's power off and on before the script, or begin the script with the reset by "
    "instruction: function set 0x30 three times (waits of more than 4.1 ms and 100 us after the first two), "
    "then the interface length";

}  // namespace

// fault.line matters only for the data-line kinds. A kind the switch does not list returns an
// empty string.
std::string FaultSentence(display::Fault fault) {
  const int n = fault.line;
  switch (fault.kind) {
    case FaultKind::kDataOpen:
      return D(n) + " open: " + Db(n) + " reads high through its pull-up";
    case FaultKind::kDataGrounded:
      return D(n) + " shorted to ground: " + Db(n) + " always low";
    case FaultKind::kDataSwapped:
      // Names line n and the line above it, e.g. n = 6 gives "D6 and D7 swapped".
      return D(n) + " and " + D(n + 1) + " swapped";
    case FaultKind::kNibblesSwapped:
      return "D0-D3 and D4-D7 swapped (a ribbon turned round)";
    case FaultKind::kFourBitWiring:
      return "module wired for 4 bits (DB0-DB3 open) fed by an 8-bit script";
    case FaultKind::kRsOpen:
      return "RS not connected: reads high through its pull-up, every byte is taken as data";
    case FaultKind::kRsLow:
      return "RS stuck low: every byte is taken as an instruction";
    case FaultKind::kRsHigh:
      return "RS stuck high: every byte is taken as data";
    case FaultKind::kRsESwapped:
      return "RS and E swapped";
    case FaultKind::kRwRead:
      return "R/W stuck high: every cycle is a read, the controller takes no write";
    case FaultKind::kE2Open:
      return "E2 not connected: the second controller (rows 3-4) takes nothing";
    case FaultKind::kStartEightBit:
      return "controller left in 8-bit mode, 2 lines, display on (power left on, a previous program)";
    case FaultKind::kStartFourBit:
      return "controller left in 4-bit mode between two transfers";
    case FaultKind::kStartMidNibble:
      return "controller left in 4-bit mode between the two nibbles of a transfer";
    case FaultKind::kStartInReset:
      return "script started at power-up, while the controller was still in its internal reset";
    case FaultKind::kContrastHigh:
      return "contrast voltage too high: every dot dark, boxes on the rows the controller scans";
    case FaultKind::kContrastLow:
      return "contrast voltage too low: nothing visible";
  }
  return {};
}

// The control pins named in the advice come from wiring, so they follow --wiring. With the default
// E=C0,RW=C1,RS=C2, the RS advice names port pin 16 (C2).
std::string FaultAdvice(display::Fault fault, const display::Wiring& wiring) {
  const int n = fault.line;
  switch (fault.kind) {
    case FaultKind::kDataOpen:
      return "check continuity from " + DataPins(n) + "; look for a broken wire or a dry joint";
    case FaultKind::kDataGrounded:
      // Module data pin is 7 + n, so n = 0 measures pin 7 (DB0).
      return "with the power off, measure from module pin " + std::to_string(7 + n) + " (" + Db(n) +
             ") to pin 1 (GND): near 0 ohm is a short; look for a solder bridge";
    case FaultKind::kDataSwapped:
      // n = 2 gives "check that port pin 4 (D2) goes to module pin 9 (DB2) and port pin 5 (D3) to
      // module pin 10 (DB3)".
      return "check that " + DataPins(n, "goes to") + " and " + DataPins(n + 1) + "; swap the two wires";
    case FaultKind::kNibblesSwapped:
      return "check that port pins 2-5 go to module pins 7-10 (DB0-DB3) and port pins 6-9 to module pins "
             "11-14 (DB4-DB7); turn the ribbon round";
    case FaultKind::kFourBitWiring:
      return "connect port pins 2-5 to module pins 7-10 (DB0-DB3), or play a script written for a 4-bit bus";
    case FaultKind::kRsOpen:
      return "check continuity from " + PortPin(wiring.rs) + " to module pin 4 (RS)";
    case FaultKind::kRsLow:
      return "measure module pin 4 (RS) while the script plays: it must change; look for a short to pin 1 (GND)";
    case FaultKind::kRsHigh:
      return "measure module pin 4 (RS) while the script plays: it must change; look for a short to pin 2 (+5 V)";
    case FaultKind::kRsESwapped:
      // E is named first and then RS, each at the port pin the wiring gives it.
      return "check that " + PortPin(wiring.e) + " goes to module pin 6 (E) and " + PortPin(wiring.rs) +
             " to module pin 4 (RS); swap the two wires";
    case FaultKind::kRwRead:
      return "measure module pin 5 (R/W): it must be low while the script writes; check continuity from " +
             PortPin(wiring.rw) + ", or tie pin 5 to pin 1 (GND)";
    case FaultKind::kE2Open:
      // If wiring.e2 is not a bit from 0 to 3, PortPin makes this read "from the port".
      return "check continuity from " + PortPin(wiring.e2) + " to the module's E2 pin (see its pin table)";
    // All three start-state kinds share one remedy: power-cycle, or reset by instruction.
    case FaultKind::kStartEightBit:
    case FaultKind::kStartFourBit:
    case FaultKind::kStartMidNibble:
      return kRestart;
    case FaultKind::kStartInReset:
      return "switch the module on before the script starts, and let the script wait more than 15 ms before "
             "its first write";
    case FaultKind::kContrastHigh:
      return "turn the contrast pot back until the boxes fade; measure module pin 3 (V0) against pin 1 (GND)";
    case FaultKind::kContrastLow:
      return "turn the contrast pot; measure module pin 3 (V0): on a usual 5 V module, V0 near pin 1 (GND) "
             "gives the darkest dots";
  }
  // Reached only for a kind the switch does not list.
  return {};
}

}  // namespace cli

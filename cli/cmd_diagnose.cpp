// lcdtool diagnose: plays a script sound and under each fault between port and glass, and prints
// the glasses that look different, each with the faults that cause it and what to check.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/fault_text.h"
#include "cli/glass_args.h"
#include "cli/terminal.h"
#include "display/char_rom.h"
#include "display/faults.h"

namespace cli {
namespace {

// Parses the diagnose options, then either names every fault AllFaults gives for the chosen wiring
// or plays the loaded scripts through display::Diagnose under the chosen faults. Diagnose returns
// groups of faults that leave the same glass, and each group is framed with the chosen character
// ROM and printed. The group flagged sound has its faults split into hidden faults and start
// states the script recovers from. All output is built in one string and written before any script
// error is reported, so the glasses reach the terminal even when the script fails.
constexpr const char* kDiagnoseUsage =
    "usage: lcdtool diagnose [OPTIONS] FILE|-\n"
    "       lcdtool diagnose [OPTIONS] --module CATEGORY\\MODULE [--clear]\n"
    "       lcdtool diagnose [--wiring W] --list\n"
    "\n"
    "Plays a test script into the virtual display once on a sound module and once under each\n"
    "fault: a data line open or shorted to ground, two data lines or the two nibbles swapped, a\n"
    "module wired for 4 bits, RS open or stuck, RS and E swapped, R/W stuck at read, E2 not\n"
    "connected, the controller left in another mode or still in its power-up reset, the contrast\n"
    "too high or too low. Faults whose glass looks the same are grouped; each group prints its\n"
    "glass (as 'lcdtool show' frames it), the faults and what to check on the bench. The first\n"
    "group is the sound glass: the faults in it are those the script cannot reveal. The sound\n"
    "module has been powered long before the script starts.\n"
    "\n"
    "  --size COLSxROWS[/MAP]  visible size and address map, as for show (default: from the\n"
    "                    module's name, else 16x2)\n"
    "  --rom A00|A02|RU  character ROM (default A00)\n"
    "  --wiring W        control lines, e.g. E=C0,RW=C1,RS=C2 (the default) plus E2=C3\n"
    "  --fault NAME      play under this one fault only\n"
    "  --list            name the faults and say what each is\n"
    "  --module CAT\\MOD  take the module's Data.ini from ./data.zip\n"
    "  --clear           with --module: play Data.ini, then Cls.ini on the same glass\n"
    "  FILE              the script file, '-' for standard input\n"
    "\n"
    "Exit status: 0 done, 1 a script or file error, 2 a usage error.\n";

// An empty fault means every fault AllFaults yields for the wiring.
struct DiagnoseArgs {
  GlassArgs glass;
  std::optional<display::Fault> fault;
  bool list = false;
};

// Returns an exit status when the command should stop at once, or nullopt to go on. --help stops
// with 0 wherever it stands, unless an earlier argument has already failed.
std::optional<int> ParseDiagnoseArgs(const Args& args, DiagnoseArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kDiagnoseUsage, stdout);
      return 0;
    } else if (arg == "--list") {
      out.list = true;
    } else if (arg == "--fault") {
      // Checked before ++i so a trailing --fault never reads past the end; a second --fault
      // replaces the first.
      if (i + 1 == args.size()) return UsageError("--fault needs a fault's name (see --list)", kDiagnoseUsage);
      out.fault = display::ParseFaultName(args[++i]);
      if (!out.fault) return UsageError("'" + args[i] + "' is not a fault (see --list)", kDiagnoseUsage);
    } else if (const std::optional<int> status = TakeGlassArg(args, i, out.glass, kDiagnoseUsage)) {
      return *status >= 0 ? *status : UsageError("unknown option '" + arg + "'", kDiagnoseUsage);
    }
  }
  // Checked after the loop so --list may stand anywhere. It keeps the wiring, which decides the
  // listed faults, but refuses a script or a fault.
  if (out.list) {
    if (out.glass.file || out.glass.module || out.fault) {
      return UsageError("--list goes without a script or --fault", kDiagnoseUsage);
    }
    // Skips CheckGlassArgs, so --list needs no script.
    return std::nullopt;
  }
  // A negative e2 means the wiring has no E2 line, so the e2-open fault has nothing to open.
  if (out.fault && out.fault->kind == display::FaultKind::kE2Open && out.glass.wiring.e2 < 0) {
    return UsageError("e2-open needs a wiring with E2 (--wiring ...,E2=C3)", kDiagnoseUsage);
  }
  return CheckGlassArgs(out.glass, kDiagnoseUsage);
}

// Advice only where there is something to mend: a start state the script recovers from needs none.
void PrintFault(display::Fault fault, const display::Wiring& wiring, std::string& out, bool advice = true) {
  // Fault lines are indented two spaces under their glass heading, and the check line four spaces,
  // under its fault.
  out += "  " + display::FaultName(fault) + ": " + FaultSentence(fault) + "\n";
  if (advice) out += "    check: " + FaultAdvice(fault, wiring) + "\n";
}

// Frames only the visible part of the glass and passes its dark cells along, so a glass prints as
// 'lcdtool show' frames it.
std::string GlassText(const display::FaultGlass& glass, const display::CharRom& rom) {
  return FrameText(display::VisibleFrame(glass), rom, glass.darkCells);
}

}  // namespace

int RunDiagnose(const Args& args) {
  DiagnoseArgs options;
  if (const std::optional<int> status = ParseDiagnoseArgs(args, options)) return *status;
  const display::Wiring& wiring = options.glass.wiring;
  if (options.list) {
    std::string out;
    for (const display::Fault& fault : display::AllFaults(wiring)) {
      out += display::FaultName(fault) + ": " + FaultSentence(fault) + "\n";
    }
    WriteOut(out);
    return 0;
  }

  display::ModelOptions model;
  model.geometry = GlassGeometry(options.glass);
  model.wiring = wiring;
  const display::CharRom& rom = display::CharRom::Get(options.glass.rom);
  // The spans below point into runs, which must stay alive until Diagnose has returned. With
  // --module --clear there are two runs, played on the same glass.
  const std::vector<ScriptRun> runs = LoadScripts(options.glass);
  std::vector<std::span<const uint8_t>> scripts;
  for (const ScriptRun& run : runs) scripts.emplace_back(run.script);

  // With --fault only that one fault is played against the sound module.
  const std::vector<display::Fault> faults =
      options.fault ? std::vector<display::Fault>{*options.fault} : display::AllFaults(wiring);
  const display::Diagnosis diagnosis = display::Diagnose(scripts, model, faults);

  std::string out;
  // The index i doubles as the glass number, so glass numbers follow each group's place in the
  // list.
  for (size_t i = 0; i < diagnosis.groups.size(); ++i) {
    const display::FaultGroup& group = diagnosis.groups[i];
    if (i > 0) out += "\n";
    if (group.sound) {
      out += "Sound module:\n" + GlassText(group.glass, rom);
      // A start state the script recovers from is a strength of the script, not a blind spot.
      std::string hidden;
      std::string recovered;
      for (const display::Fault& fault : group.faults) {
        if (display::IsStartState(fault)) {
          PrintFault(fault, wiring, recovered, false);
        } else {
          PrintFault(fault, wiring, hidden);
        }
      }
      // Example with --fault: if that fault lands in another group, hidden and recovered stay
      // empty here and the line says the fault changes the glass. If it is a recovered start
      // state, only the recovered list follows.
      if (!hidden.empty()) {
        out += "This script cannot tell these faults from a sound module:\n" + hidden;
      } else if (!options.fault) {
        out += "Every wiring and contrast fault changes what this script shows.\n";
      } else if (recovered.empty()) {
        out += "The fault changes what this script shows.\n";
      }
      if (!recovered.empty()) out += "The script brings the controller to this glass from these states too:\n" + recovered;
      // The sound group is already printed, so the numbered-glass form is skipped.
      continue;
    }
    out += "Glass " + std::to_string(i) + ":\n" + GlassText(group.glass, rom);
    out += group.faults.size() == 1 ? "Fault:\n" : "Faults:\n";
    for (const display::Fault& fault : group.faults) PrintFault(fault, wiring, out);
  }
  // Written first, so the glasses show before the error.
  WriteOut(out);
  // A non-empty scriptError means the script failed; the command exits 1 after the output.
  if (!diagnosis.scriptError.empty()) {
    PrintError(diagnosis.scriptError);
    return 1;
  }
  return 0;
}

}  // namespace cli

// Data.ini played from every start state, compared with a cold start.
#include "cli/robust_check.h"

#include <optional>

#include "cli/glass_args.h"
#include "display/faults.h"

namespace cli {
namespace {

using display::FaultKind;

// The state's words; no state: after Cls.ini.
std::string StateName(std::optional<FaultKind> kind) {
  // No kind stands for the run that plays Cls.ini before Data.ini; every phrase fits into
  // "Data.ini PHRASE shows ...".
  if (!kind) return "after Cls.ini";
  switch (*kind) {
    case FaultKind::kStartEightBit:
      return "from 8-bit mode";
    case FaultKind::kStartFourBit:
      return "from 4-bit mode";
    case FaultKind::kStartMidNibble:
      return "from 4-bit mode between two nibbles";
    case FaultKind::kStartInReset:
      return "started at power-up, in the controller's internal reset,";
    // A kind outside these four gives an empty phrase.
    default:
      return {};
  }
}

// How the glass differs, as the end of "Data.ini STATE ...".
std::string Difference(const display::FaultGlass& got, const display::FaultGlass& expected,
                       const display::CharRom& rom) {
  // Rows are compared as text, top to bottom, and only the first differing row is reported,
  // numbered from 1.
  const display::DisplayFrame shown = display::VisibleFrame(got);
  const display::DisplayFrame wanted = display::VisibleFrame(expected);
  for (int row = 0; row < shown.rows; ++row) {
    const std::string a = RowText(shown, rom, row);
    const std::string b = RowText(wanted, rom, row);
    if (a != b) return "shows '" + a + "' instead of '" + b + "' on row " + std::to_string(row + 1);
  }
  // Reached when every row's text matches although SameLook differed.
  return "shows the same text, but not the same cursor or user-defined characters";
}

}  // namespace

// The reference is Data.ini alone with no fault; each start state from StartStates and then
// Cls.ini followed by Data.ini are played with the same geometry and compared with it.
std::vector<std::string> RobustProblems(std::span<const uint8_t> dataIni, std::span<const uint8_t> clsIni,
                                        const display::Geometry& geometry, const display::CharRom& rom) {
  display::ModelOptions options;
  options.geometry = geometry;
  const std::span<const uint8_t> data[] = {dataIni};
  const display::FaultGlass cold = display::PlayWithFault(data, options, std::nullopt);
  const display::DisplayFrame coldLook = display::SameLook(cold);

  std::vector<std::string> problems;
  // Problems come out in the order of StartStates, with the Cls.ini run last.
  const auto compare = [&](const display::FaultGlass& glass, std::optional<FaultKind> kind) {
    if (display::SameLook(glass) != coldLook) {
      problems.push_back("Data.ini " + StateName(kind) + " " + Difference(glass, cold, rom));
    }
  };
  for (const display::Fault& state : display::StartStates()) {
    compare(display::PlayWithFault(data, options, state), state.kind);
  }
  const std::span<const uint8_t> clearThenData[] = {clsIni, dataIni};
  compare(display::PlayWithFault(clearThenData, options, std::nullopt), std::nullopt);
  return problems;
}

}  // namespace cli

// The English wording of the faults, as lcdtool prints them: what the fault is and what to check
// on the bench.
#pragma once

#include <string>

#include "display/faults.h"

namespace cli {

// "D3 open: DB3 reads high through its pull-up".
[[nodiscard]] std::string FaultSentence(display::Fault fault);
// "check continuity from port pin 5 (D3) to module pin 10 (DB3)"; pins of the port side follow
// the wiring.
[[nodiscard]] std::string FaultAdvice(display::Fault fault, const display::Wiring& wiring);

}  // namespace cli

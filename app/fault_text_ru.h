// The Russian wording of the faults for the window: what the fault is and what to check.
#pragma once

#include <QString>

#include "display/faults.h"

namespace app {

// "Обрыв линии D3: вход DB3 подтянут к высокому уровню".
[[nodiscard]] QString FaultSentenceRu(display::Fault fault);
// What to check on the bench, with the pins of the port side as the wiring has them.
[[nodiscard]] QString FaultAdviceRu(display::Fault fault, const display::Wiring& wiring);

}  // namespace app

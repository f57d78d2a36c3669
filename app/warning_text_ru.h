// The Russian sentences of the virtual display's warnings, as the window lists them. Qt-free.
#pragma once

#include <string>

#include "display/warning.h"

namespace app {

// The whole sentence (UTF-8), without the line number, with Russian units and a decimal comma.
[[nodiscard]] std::string RussianWarningSentence(const display::Warning& warning);

// "1 предупреждение", "3 предупреждения", "200 предупреждений".
[[nodiscard]] std::string RussianWarningCount(int64_t n);

}  // namespace app

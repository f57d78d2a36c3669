// The English sentences of the virtual display's warnings, as lcdtool prints them.
#pragma once

#include <string>

#include "display/warning.h"

namespace cli {

// The whole sentence (UTF-8), without the line number: what happened, what the data sheet needs,
// by how much.
[[nodiscard]] std::string WarningSentence(const display::Warning& warning);

}  // namespace cli

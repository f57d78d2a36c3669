// lcdtool check --robust: does a module's Data.ini bring the glass to what it shows after a cold
// start from whatever state the controller was left in?
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/char_rom.h"
#include "display/geometry.h"

namespace cli {

// Plays Data.ini from each start state of the controller (8-bit mode, 4-bit mode, 4-bit mode
// between two nibbles, still in the power-up reset) and after Cls.ini, and compares each glass
// with the one after a cold start. One problem per state that differs (UTF-8): "Data.ini from
// 4-bit mode between two nibbles shows 'X' instead of 'Y' on row 1".
[[nodiscard]] std::vector<std::string> RobustProblems(std::span<const uint8_t> dataIni, std::span<const uint8_t> clsIni,
                                                      const display::Geometry& geometry,
                                                      const display::CharRom& rom = display::CharRom::Get(display::RomId::kA00));

}  // namespace cli

// Plays a test script (Data.ini / Cls.ini) as strobed writes and pauses on the port.
#pragma once

#include <cstdint>
#include <span>

#include "lcdtest/port_writer.h"

namespace lcdtest {

// Raises ScriptError (a std::runtime_error, message in Windows-1251) on a bad script,
// and refuses to run while the writer's BaseAddress is 0.
void PlayTestScript(std::span<const uint8_t> script, PortWriter& port);

}  // namespace lcdtest

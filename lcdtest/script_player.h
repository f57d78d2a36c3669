// Plays a test script (Data.ini / Cls.ini) as strobed writes and pauses on the port.
//
// A script is lines of bytes (LF, CR or CR LF end a line; a zero byte ends the text):
//   1       pause count given to every strobed write of the run   (hexadecimal, no prefix)
//   2..9    four control pairs (Before, After): pair 1 = D/T, 2 = C, 3 = d/t, 4 = c
//   10..    commands: Ttext / ttext send the text, P<n> pauses, D/C/d/c<n>,<n>,... send bytes;
//           anything else is ignored, and except on text lines the first blank starts a comment.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "lcdtest/port_writer.h"
#include "lcdtest/script_error.h"

namespace lcdtest {

// Raises ScriptError (message in Windows-1251) on a bad script, with the bytes before the fault
// already sent, and refuses to run, before any port access, while the writer's BaseAddress is 0
// (ports 0 and 2 belong to the DMA controller) or while the port is held by another program.
void PlayTestScript(std::span<const uint8_t> script, PortWriter& port);

// The lines of a script as the player numbers them, the first being line 1 (views into script):
// LF, CR or CR LF end a line, a zero byte ends the text, a break at the very end opens no further
// line. For showing a script's lines beside what they did.
[[nodiscard]] std::vector<std::string_view> SplitScriptLines(std::span<const uint8_t> script);

// Sends the comma-separated hexadecimal numbers of the operand in the order written; empty items are
// skipped. A faulty item raises ConversionError naming it upper-cased, after the items before it.
void SendHexList(std::string_view operand, ControlPair pair, int32_t delayCount, PortWriter& port);

}  // namespace lcdtest

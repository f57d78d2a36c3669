// Test support: plays script text into a virtual display and reads the glass back as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/warning_text.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/script_player.h"

namespace display::test {

// The header of the sample library's scripts: pause count 0x28, pairs D/T 6,7; C 2,3; d/t 7,7; c 3,3.
inline constexpr std::string_view kSampleHeader = "28\n6\n7\n2\n3\n7\n7\n3\n3\n";

// Plays `script` (header included) into the display at its base address.
inline void Play(VirtualDisplay& display, std::string_view script) {
  lcdtest::PortWriter writer(display);
  writer.BaseAddress = display.Options().base;
  lcdtest::PlayTestScript({reinterpret_cast<const uint8_t*>(script.data()), script.size()}, writer);
}

// The visible rows as text, one string per row.
inline std::vector<std::string> Rows(const DisplayFrame& frame) {
  std::vector<std::string> rows;
  for (int row = 0; row < frame.rows; ++row) {
    std::string text;
    for (int column = 0; column < frame.columns; ++column) text.push_back(static_cast<char>(frame.Code(row, column)));
    rows.push_back(text);
  }
  return rows;
}

// Warnings of the nominal level (those that hold at the usual 270 kHz clock) as "line: message".
inline std::vector<std::string> NominalWarnings(const VirtualDisplay& display) {
  std::vector<std::string> out;
  for (const Warning& w : display.Warnings()) {
    if (!w.strictOnly) out.push_back(std::to_string(w.line) + ": " + cli::WarningSentence(w));
  }
  return out;
}

}  // namespace display::test

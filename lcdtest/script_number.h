// Hexadecimal numbers of test scripts: digits without prefix, read as if "$" stood in front.
#pragma once

#include <cstdint>
#include <string_view>

namespace lcdtest {

// One or more digits 0-9, A-F, a-f and nothing else; the value must fit in 32 bits, and one with the
// top bit set reads negative ("FFFFFFFF" is -1). Returns false, leaving value alone, otherwise.
[[nodiscard]] inline bool TryParseScriptNumber(std::string_view digits, int32_t& value) {
  if (digits.empty()) return false;
  uint32_t result = 0;
  for (const char ch : digits) {
    uint32_t digit;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<uint32_t>(ch - '0');
    } else if (ch >= 'A' && ch <= 'F') {
      digit = static_cast<uint32_t>(ch - 'A' + 10);
    } else if (ch >= 'a' && ch <= 'f') {
      digit = static_cast<uint32_t>(ch - 'a' + 10);
    } else {
      return false;
    }
    if (result > 0x0FFFFFFFu) return false;  // this digit would carry the value past 0xFFFFFFFF
    result = (result << 4) | digit;
  }
  value = static_cast<int32_t>(result);
  return true;
}

// The same, raising ConversionError naming "$" + digits when the text is not a number.
[[nodiscard]] int32_t ParseScriptNumber(std::string_view digits);

}  // namespace lcdtest

// Hexadecimal numbers of test scripts: digits without prefix, read as if "$" stood in front.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lcdtest {

// Value of each byte as a hexadecimal digit; 0xFF for bytes that are none.
inline constexpr auto kHexDigitValue = [] {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = 0xFF;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<uint8_t>(c - 'a' + 10);
  return table;
}();

// One or more digits 0-9, A-F, a-f and nothing else; the value must fit in 32 bits, and one with the
// top bit set reads negative ("FFFFFFFF" is -1). Returns false, leaving value alone, otherwise.
[[nodiscard]] inline bool TryParseScriptNumber(std::string_view digits, int32_t& value) {
  if (digits.empty()) return false;
  uint32_t result = 0;
  bool valid = true;
  for (const char ch : digits) {
    const uint8_t digit = kHexDigitValue[static_cast<uint8_t>(ch)];
    valid &= digit < 16 && result <= 0x0FFFFFFFu;  // a digit, and no carry past 0xFFFFFFFF
    result = (result << 4) | (digit & 0x0F);
  }
  if (!valid) return false;
  value = static_cast<int32_t>(result);
  return true;
}

// Raises ConversionError for text that is not a number, naming it as the conversion saw it: "$" + text.
[[noreturn]] void ThrowNotANumber(std::string_view text);

// The same, raising ConversionError naming "$" + digits when the text is not a number.
[[nodiscard]] int32_t ParseScriptNumber(std::string_view digits);

}  // namespace lcdtest

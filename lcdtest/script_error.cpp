// Message texts of the script errors.
#include "lcdtest/script_error.h"

#include "lcdtest/script_number.h"

namespace lcdtest {

ListIndexError::ListIndexError(int index)
    : ScriptError("List index out of bounds (" + std::to_string(index) + ")") {}

ConversionError::ConversionError(const std::string& convertedText)
    : ScriptError("'" + convertedText + "' is not a valid integer value") {}

// The "$" makes the message name the text as the conversion saw it: "1G" gives "'$1G' is not a
// valid integer value".
void ThrowNotANumber(std::string_view text) {
  std::string converted = "$";
  converted.append(text);
  throw ConversionError(converted);
}

// ThrowNotANumber never returns, so value is returned only after a successful parse.
int32_t ParseScriptNumber(std::string_view digits) {
  int32_t value = 0;
  if (!TryParseScriptNumber(digits, value)) ThrowNotANumber(digits);
  return value;
}

}  // namespace lcdtest

// Script numbers: hexadecimal digits read as if "$" stood in front, 32 bits, top bit negative.
#include "lcdtest/script_number.h"

#include <gtest/gtest.h>

#include "lcdtest/script_error.h"

namespace lcdtest {
namespace {

// Digits are read as hexadecimal in either case. Eight digits with the top bit set turn negative:
// 80000000 is INT32_MIN and FFFFFFFF is -1.
TEST(ScriptNumber, ValidTextsGiveTheirThirtyTwoBitValue) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"0", 0},
      {"38", 0x38},
      {"ff", 0xFF},
      {"aBcD", 0xABCD},
      {"7FFFFFFF", 0x7FFFFFFF},
      {"80000000", INT32_MIN},
      {"FFFFFFFF", -1},
      {"0000000000000000001", 1},  // leading zeros never overflow
  };
  for (const auto& c : cases) {
    // The sentinel 12345 shows that a successful parse overwrites the output.
    int32_t value = 12345;
    EXPECT_TRUE(TryParseScriptNumber(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // The throwing form must agree with the Try form on every valid text.
    EXPECT_EQ(ParseScriptNumber(c.text), c.value) << c.text;
  }
}

// The message quotes the text as given, with '$' put in front. Nine digits overflow 32 bits.
// Blanks, a sign, a second '$' and a "0x" prefix are all rejected rather than skipped.
TEST(ScriptNumber, InvalidTextsRaiseTheConversionErrorNamingTheDollarText) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "'$' is not a valid integer value"},
      {"100000000", "'$100000000' is not a valid integer value"},  // one digit past 32 bits
      {"1G", "'$1G' is not a valid integer value"},
      {"0A ", "'$0A ' is not a valid integer value"},
      {" 1", "'$ 1' is not a valid integer value"},
      {"-1", "'$-1' is not a valid integer value"},
      {"$1", "'$$1' is not a valid integer value"},
      {"0x10", "'$0x10' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    int32_t value = 12345;
    EXPECT_FALSE(TryParseScriptNumber(c.text, value)) << c.text;
    // The unchanged sentinel shows that a failed parse leaves the output untouched.
    EXPECT_EQ(value, 12345) << "a failed conversion leaves the value alone: " << c.text;
    // ParseScriptNumber must throw ConversionError, so reaching ADD_FAILURE means no error was
    // raised.
    try {
      (void)ParseScriptNumber(c.text);
      ADD_FAILURE() << "no error for '" << c.text << "'";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace lcdtest

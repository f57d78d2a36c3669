#include "library/codepage.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* cp1251;
  const char* utf8;
};

TEST(Codepage, ConvertsBothWaysForRussianAndSpecialCharacters) {
  const Case cases[] = {
      {"", ""},
      {"ASCII stays", "ASCII stays"},
      {"\xC2\xEA\xEB\xFE\xF7\xE8\xF2\xFC \xFD\xEA\xF0\xE0\xED", "Включить экран"},
      {"\xA8\xB8", "Ёё"},
      {"\xB9 \x96 \x85", "№ – …"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(library::Cp1251ToUtf8(c.cp1251), c.utf8) << c.utf8;
    EXPECT_EQ(library::Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
  }
}

TEST(Codepage, UnmappableAndMalformedInputBecomesQuestionMarks) {
  EXPECT_EQ(library::Utf8ToCp1251("\xE4\xB8\xAD"), "?");       // a CJK character
  EXPECT_EQ(library::Utf8ToCp1251("a\xC3"), "a?");             // truncated sequence
  EXPECT_EQ(library::Utf8ToCp1251("\xC3(x"), "?(x");           // bad continuation byte
  EXPECT_EQ(library::Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");    // the one unassigned byte
}

}  // namespace

/*
 * Checks Windows-1251 ⇄ UTF-8 conversion: round trips of Cyrillic and punctuation, and replacement
 * of what cannot be mapped, '?' towards 1251 and U+FFFD towards UTF-8. It also covers an exact
 * variant that returns nullopt instead of producing a '?'.
 */
#include "library/codepage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Case {
  const char* cp1251;
  const char* utf8;
};

// Each pair must convert both ways, so every mapping tested is one-to-one; the empty string maps
// to empty.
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

// A '?' present in the input is kept. So nullopt means only that a character has no Windows-1251
// byte or the UTF-8 is malformed.
TEST(Codepage, ExactConversionRefusesWhatWouldBecomeQuestionMarks) {
  const struct {
    const char* utf8;
    std::optional<std::string> cp1251;
  } cases[] = {
      {"Data.ini", "Data.ini"},
      {"Ёлка?.bmp", "\xA8\xEB\xEA\xE0?.bmp"},  // a "?" of the user's own stays a wildcard
      {"\xC3\xA9.txt", std::nullopt},                // é: Windows-1251 has none
      {"a\xC3", std::nullopt},                        // truncated sequence
  };
  for (const auto& c : cases) EXPECT_EQ(library::Utf8ToCp1251Exact(c.utf8), c.cp1251) << c.utf8;
}

}  // namespace

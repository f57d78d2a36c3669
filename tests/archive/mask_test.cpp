// File masks and wildcards: the rules for "*", "?", "*.*" and a trailing ".".
#include <gtest/gtest.h>

#include <string>

#include "archive/mask.h"

namespace archive {
namespace {

// One row: a name, a mask, and whether MaskMatch must accept the pair.
struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

// Lets gtest print a failing parameter as the quoted name and mask.
std::ostream& operator<<(std::ostream& os, const MaskCase& c) {
  return os << '"' << c.name << "\" against \"" << c.mask << '"';
}

class MaskMatchRules : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskMatchRules, MatchesAsTheFileMaskRulesSay) {
  const MaskCase& c = GetParam();
  // The case tables are built from the ru_RU.UTF-8 locale so that the Cyrillic pair below can
  // match regardless of case.
  EXPECT_EQ(MaskMatch(c.name, c.mask, MakeCaseTables("ru_RU.UTF-8")), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskMatchRules,
    ::testing::Values(
        MaskCase{"Category/Module/Module.bmp", "*.bmp", true},  // "*" spans "/"
        MaskCase{"PICTURE.BMP", "*.bmp", true},
        MaskCase{"Category/Module", "*.bmp", false},
        MaskCase{"picture.bmp.txt", "*.bmp", false},
        MaskCase{"README", "*.*", true},
        MaskCase{"a.b.c", "*.*", true},
        MaskCase{"README", "*", true},
        MaskCase{"Readme", "R*.*", true},  // "*.*" after other characters acts as "*"
        MaskCase{"Readme.txt", "r*.*", true},
        MaskCase{"notes.txt", "r*.*", false},
        MaskCase{"README", "*.", true},
        MaskCase{"README.", "*.", true},
        MaskCase{"readme.txt", "*.", false},
        MaskCase{"docs.old/README", "*.", false},  // its extension starts at the folder's dot
        MaskCase{"a.bmp", "?.bmp", true},
        MaskCase{"ab.bmp", "?.bmp", false},
        MaskCase{".bmp", "?.bmp", false},
        MaskCase{"anything", "", false},
        MaskCase{"", "*", true},
        MaskCase{"[a].ini", "[a].ini", true},  // brackets are ordinary characters
        MaskCase{"b.ini", "[ab].ini", false},
        MaskCase{"DATA.INI", "data.ini", true},
        MaskCase{"data.ini", "data.in", false},  // the mask ending before the name fails
        MaskCase{"data.in", "data.ini", false},
        MaskCase{"\xC4\xE8\xF1\xEF\xEB\xE5\xE9", "\xE4\xc8\xd1\xcf\xcb\xc5\xc9", true},  // Cyrillic, case ignored
        MaskCase{"ab", "a*c*", false},
        MaskCase{"abc", "a*b*", true},
        MaskCase{"x/y.z", "*/*.*", true}));

// A name and mask pair for the quirk lists; the expected answer comes from which list holds the
// pair.
struct WildcardCase {
  const char* name;
  const char* mask;
};

// The table evaluation and the one-"*" evaluation must give the backtracker's answers, quirks included.
TEST(WildcardMatch, FastEvaluationsAgreeWithBacktracking) {
  const CaseTables tables = MakeCaseTables("ru_RU.UTF-8");
  const char* names[] = {"", "a", "ab", "abc", "a.b", "aXbXc", "abab", ".", "a..", "Data.ini", "x/y/z.bmp"};
  // The masks after the comment line hold at most one "*"; each of the 11 names is tried against
  // every mask.
  const char* masks[] = {"",     "*",      "**",    "*.*",   "a*.*",   "*a*",  "*b*",   "a*b*c",  "*?",
                         "?*",   "**.*",   "*.**",  "*?*",   "a**",    "*.*.*", "*/*",  "*a*b", "?*?*?",
                         "*.?",  "*ini",   "d*.*i", "**a",   "*X*X*", "*.*b",  "***",
                         // at most one "*": prefix and suffix matched in place
                         "a",    "a?",     "?",     "a*",    "*c",     "a*c",  "D*.INI", "?b*",  "*.b",
                         "a.b",  "*.*x",   "x*.*"};
  for (const char* name : names) {
    for (const char* mask : masks) {
      // The backtracking result is the reference; the table evaluation and the public
      // WildcardMatch must both equal it for every pair.
      const bool expected = detail::WildcardMatchBacktracking(name, mask, tables);
      EXPECT_EQ(detail::WildcardMatchTable(name, mask, tables), expected) << '"' << name << "\" against \"" << mask << '"';
      EXPECT_EQ(WildcardMatch(name, mask, tables), expected) << '"' << name << "\" against \"" << mask << '"';
    }
  }
}

TEST(WildcardMatch, KeepsTheBacktrackersQuirks) {
  const CaseTables tables = MakeCaseTables("ru_RU.UTF-8");
  // An empty name matches "*" but not "**", and "abc" matches "*.*" although it has no dot, while
  // "ab" fails "a*.*".
  const WildcardCase trueCases[] = {{"", "*"}, {"abc", "*.*"}, {"a", "*?"}, {"a", "*a"}, {"ab", "a*b*"}};
  // "*.*" counts only where a call starts, so after a letter it is an ordinary "*" then ".*".
  const WildcardCase falseCases[] = {{"", "**"}, {"", "?"}, {"a", "a?"}, {"", "*a"}, {"ab", "a*.*"}};
  for (const auto& c : trueCases) EXPECT_TRUE(WildcardMatch(c.name, c.mask, tables)) << c.name << " / " << c.mask;
  for (const auto& c : falseCases) EXPECT_FALSE(WildcardMatch(c.name, c.mask, tables)) << c.name << " / " << c.mask;
}

TEST(WildcardMatch, HostileMaskOnLongNameFinishes) {
  const std::string name(4000, 'a');
  std::string mask;
  // The mask is a hundred "*a" pairs and a final "b". The name has no "b", so every placement of
  // the stars fails, and what is checked is that the call returns.
  for (int i = 0; i < 100; ++i) mask += "*a";
  mask += "b";
  EXPECT_FALSE(WildcardMatch(name.c_str(), mask.c_str(), MakeCaseTables("")));
  // Ending the mask in 'a' instead makes the same 4000-character name match.
  mask.back() = 'a';
  EXPECT_TRUE(WildcardMatch(name.c_str(), mask.c_str(), MakeCaseTables("")));
}

}  // namespace
}  // namespace archive

// Case tables: which locale gets which map, and the equalities the comparison must give.
#include <gtest/gtest.h>

#include <string>

#include "archive/case_tables.h"

namespace archive {
namespace {

// One parametrised row: the locale string given to MakeCaseTables, two bytes to compare, whether
// the tables must call them equal, and a label printed when the check fails.
struct EqualCase {
  const char* locale;
  uint8_t a;
  uint8_t b;
  bool equal;
  const char* why;
};

class CaseTablesEquality : public ::testing::TestWithParam<EqualCase> {};

// Each pair is compared in both orders, so a table that folds only one way (upper to lower but not
// back) fails on the reversed check.
TEST_P(CaseTablesEquality, ComparesCharactersIgnoringCaseByTheLocale) {
  const EqualCase& c = GetParam();
  const CaseTables tables = MakeCaseTables(c.locale);
  EXPECT_EQ(tables.Equal(c.a, c.b), c.equal) << c.why;
  EXPECT_EQ(tables.Equal(c.b, c.a), c.equal) << c.why << " (reversed)";
}

// Rows with "", "C" and "en_US" expect the same Cyrillic pairs as "ru_RU", and "" gives the
// Russian locale id in the next test. Every row starting with "tr" follows the Turkish rules,
// where 'i' and 'I' no longer match.
INSTANTIATE_TEST_SUITE_P(
    Locales, CaseTablesEquality,
    ::testing::Values(
        EqualCase{"ru_RU.UTF-8", 'a', 'A', true, "latin letters"},
        EqualCase{"ru_RU.UTF-8", 'i', 'I', true, "i and I outside Turkish"},
        EqualCase{"ru_RU.UTF-8", 0xE0, 0xC0, true, "cyrillic a"},
        EqualCase{"ru_RU.UTF-8", 0xFF, 0xDF, true, "cyrillic ya"},
        EqualCase{"ru_RU.UTF-8", 0xB8, 0xA8, true, "yo"},
        EqualCase{"en_US.UTF-8", 0x90, 0x80, true, "dje"},
        EqualCase{"C", 0x83, 0x81, true, "gje"},
        EqualCase{"", 0x9A, 0x8A, true, "lje"},
        EqualCase{"", 0x9C, 0x8C, true, "nje"},
        EqualCase{"", 0x9D, 0x8D, true, "kje"},
        EqualCase{"", 0x9E, 0x8E, true, "tshe"},
        EqualCase{"", 0x9F, 0x8F, true, "dzhe"},
        EqualCase{"", 0xA2, 0xA1, true, "short u"},
        EqualCase{"", 0xBC, 0xA3, true, "je"},
        EqualCase{"", 0xB4, 0xA5, true, "ghe with upturn"},
        EqualCase{"", 0xBA, 0xAA, true, "ukrainian ie"},
        EqualCase{"", 0xBF, 0xAF, true, "yi"},
        EqualCase{"", 0xB3, 0xB2, true, "byelorussian-ukrainian i"},
        EqualCase{"", 0xBE, 0xBD, true, "dze"},
        EqualCase{"ru_RU.UTF-8", 0xE0, 0xE1, false, "different letters"},
        EqualCase{"ru_RU.UTF-8", 0xF7, 0xD7, true, "che"},
        EqualCase{"ru_RU.UTF-8", '[', '{', false, "brackets are no letters"},
        EqualCase{"ru_RU.UTF-8", 0xB5, 0xB6, false, "micro and pilcrow"},
        EqualCase{"tr_TR.UTF-8", 'i', 'I', false, "Turkish: i has the dotted capital"},
        EqualCase{"tr_TR.UTF-8", 'i', 0xDD, true, "Turkish: dotted capital I"},
        EqualCase{"tr_TR", 0xFD, 'I', true, "Turkish: dotless small i"},
        EqualCase{"tr", 'a', 'A', true, "Turkish: other latin letters"},
        EqualCase{"tr_TR.ISO-8859-9", 0xE7, 0xC7, true, "Turkish: c cedilla"},
        EqualCase{"tr_TR.ISO-8859-9", 0xF7, 0xD7, false, "Turkish: division and multiplication signs"},
        EqualCase{"tr_TR.ISO-8859-9", 0xFF, 0xDF, false, "Turkish: y diaeresis has no capital here"},
        EqualCase{"tr_TR.ISO-8859-9", 0xB8, 0xA8, false, "Turkish: no cyrillic yo"}));

// Only the Turkish language code changes the tables here: "ru_RU.CP1251" and the empty string both
// end up with the Russian id.
TEST(CaseTables, TurkishLocaleIsRecognisedFromItsLanguageCode) {
  EXPECT_EQ(MakeCaseTables("tr_TR.UTF-8").LocaleId, kLocaleTurkish);
  EXPECT_EQ(MakeCaseTables("ru_RU.CP1251").LocaleId, kLocaleRussian);
  EXPECT_EQ(MakeCaseTables("").LocaleId, kLocaleRussian);
}

// Rank has 256 entries, so reaching all 256 values means no two bytes share a rank, and table
// comparison orders every byte strictly.
TEST(CaseTables, RanksArePermutationAndTableComparisonIsInForce) {
  for (const char* locale : {"ru_RU.UTF-8", "tr_TR.UTF-8"}) {
    const CaseTables t = MakeCaseTables(locale);
    EXPECT_TRUE(t.TableComparison) << locale;
    std::array<bool, 256> seen{};
    for (int c = 0; c < 256; ++c) seen[t.Rank[c]] = true;
    for (int r = 0; r < 256; ++r) EXPECT_TRUE(seen[r]) << locale << " rank " << r;
  }
}

// Only bytes that Upper changes are checked. Lower[Upper[c]] == c also fails if two different
// bytes fold to the same capital, so Upper must be one-to-one over the letters it changes.
TEST(CaseTables, LowerMapInvertsUpperMapForEveryLetter) {
  for (const char* locale : {"ru_RU.UTF-8", "tr_TR.UTF-8"}) {
    const CaseTables t = MakeCaseTables(locale);
    for (int c = 0; c < 256; ++c) {
      if (t.Upper[c] != c) EXPECT_EQ(t.Lower[t.Upper[c]], c) << locale << " byte " << c;
    }
  }
}

}  // namespace
}  // namespace archive

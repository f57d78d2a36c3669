// Builds the case tables: the Windows-1251 map for most locales, the built-in Turkish map for Turkish.
#include "archive/case_tables.h"

#include <cstdlib>
#include <utility>

namespace archive {
namespace {

// Windows-1251 letters outside a-z and 0xE0-0xFF: (lower, upper).
constexpr std::pair<uint8_t, uint8_t> kCp1251ExtraPairs[] = {
    {0x90, 0x80},  // ђ Ђ
    {0x83, 0x81},  // ѓ Ѓ
    {0x9A, 0x8A},  // љ Љ
    {0x9C, 0x8C},  // њ Њ
    {0x9D, 0x8D},  // ќ Ќ
    {0x9E, 0x8E},  // ћ Ћ
    {0x9F, 0x8F},  // џ Џ
    {0xA2, 0xA1},  // ў Ў
    {0xBC, 0xA3},  // ј Ј
    {0xB4, 0xA5},  // ґ Ґ
    {0xB8, 0xA8},  // ё Ё
    {0xBA, 0xAA},  // є Є
    {0xBF, 0xAF},  // ї Ї
    {0xB3, 0xB2},  // і І
    {0xBE, 0xBD},  // ѕ Ѕ
};

// Upper-case forms beyond "a"-"z" in Windows-1251: the Cyrillic letters.
void SetCp1251Upper(std::array<uint8_t, 256>& upper) {
  for (int c = 0xE0; c <= 0xFF; ++c) upper[c] = static_cast<uint8_t>(c - 32);
  for (const auto& [lower, capital] : kCp1251ExtraPairs) upper[lower] = capital;
}

// Turkish code page: "i" has the dotted capital 0xDD, and the dotless small 0xFD has the plain "I".
void SetTurkishUpper(std::array<uint8_t, 256>& upper) {
  upper['i'] = 0xDD;
  for (int c = 0xE0; c <= 0xF6; ++c) upper[c] = static_cast<uint8_t>(c - 32);
  for (int c = 0xF9; c <= 0xFE; ++c) upper[c] = static_cast<uint8_t>(c - 32);
  upper[0xFD] = 'I';
}

}  // namespace

CaseTables MakeCaseTables(std::string_view localeName) {
  CaseTables t;
  const bool turkish = localeName.size() >= 2 && (localeName[0] == 't' || localeName[0] == 'T') &&
                       (localeName[1] == 'r' || localeName[1] == 'R');
  t.LocaleId = turkish ? kLocaleTurkish : kLocaleRussian;
  for (int c = 0; c < 256; ++c) t.Upper[c] = t.Lower[c] = static_cast<uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) t.Upper[c] = static_cast<uint8_t>(c - 32);
  if (turkish) {
    SetTurkishUpper(t.Upper);
  } else {
    SetCp1251Upper(t.Upper);
  }
  for (int c = 0; c < 256; ++c)
    if (t.Upper[c] != c) t.Lower[t.Upper[c]] = static_cast<uint8_t>(c);
  // Both code pages rank every byte value distinctly, and only rank equality matters for the
  // comparison, so the byte order itself serves as the collation ranking.
  for (int c = 0; c < 256; ++c) t.Rank[c] = static_cast<uint8_t>(c);
  for (int c = 0; c < 256; ++c) t.UpperByRank[t.Rank[c]] = t.Rank[t.Upper[c]];
  t.TableComparison = true;
  return t;
}

std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

const CaseTables& BuildCaseTables() {
  static const CaseTables tables = MakeCaseTables(UserLocaleName());
  return tables;
}

}  // namespace archive

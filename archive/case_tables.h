// Case-insensitive comparison of single-byte characters by the user's locale (Windows-1251 or Turkish).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace archive {

inline constexpr uint32_t kLocaleTurkish = 1055;
inline constexpr uint32_t kLocaleRussian = 1049;

// Built once per process and only read afterwards.
struct CaseTables {
  uint32_t LocaleId = kLocaleRussian;
  std::array<uint8_t, 256> Rank{};         // collation rank of each byte value
  std::array<uint8_t, 256> UpperByRank{};  // rank of the upper-case form, indexed by rank
  std::array<uint8_t, 256> Upper{};        // single-character upper-case map, by byte
  std::array<uint8_t, 256> Lower{};        // single-character lower-case map, by byte
  bool TableComparison = false;            // ranks are a permutation of 0..255

  [[nodiscard]] bool Equal(uint8_t a, uint8_t b) const {
    if (a == b) return true;
    if (TableComparison) {
      const uint8_t ra = Rank[a];
      const uint8_t rb = Rank[b];
      return ra == rb || UpperByRank[ra] == UpperByRank[rb];
    }
    // Without a distinct ranking the locale's own case-insensitive comparison decides; on this
    // platform that comparison is the single-character upper-case map.
    return Upper[a] == Upper[b];
  }
};

// Tables for a POSIX locale name such as "tr_TR.UTF-8" or "ru_RU.CP1251": a Turkish locale
// (name starting with "tr") takes the Turkish map, every other locale the Windows-1251 map.
[[nodiscard]] CaseTables MakeCaseTables(std::string_view localeName);

// The user's locale name: the first non-empty of LC_ALL, LC_CTYPE and LANG, or "".
[[nodiscard]] std::string UserLocaleName();

// The process's tables, built from the user's locale on first use (thread-safe). The program
// entry calls BuildCaseTables() at start-up so that no search pays for the construction.
const CaseTables& BuildCaseTables();
inline const CaseTables& DefaultCaseTables() { return BuildCaseTables(); }

}  // namespace archive

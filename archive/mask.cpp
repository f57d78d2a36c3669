// Wildcard and file-mask matching.
//
// The matcher is a backtracker: each "*" tries every remaining position of the name. That costs
// O(name x mask) for the one-"*" masks the program passes, but grows as name^stars for hostile
// masks. Masks with two or more "*" are therefore evaluated by a table over (name position,
// mask position) that gives exactly the backtracker's answers in O(name x mask) time and
// O(name) memory, so no mask can stall a search.
#include "archive/mask.h"

#include <cstring>
#include <string>
#include <vector>

namespace archive {
namespace {

bool IsStarDotStar(const char* m) { return m[0] == '*' && m[1] == '.' && m[2] == '*' && m[3] == '\0'; }
bool IsStar(const char* m) { return m[0] == '*' && m[1] == '\0'; }

bool Backtrack(const char* name, const char* mask, const CaseTables& tables) {
  if (IsStarDotStar(mask)) return true;
  for (;;) {
    if (IsStar(mask)) return true;
    if (*name == '\0') return *mask == '\0';
    if (*mask == '*') {
      const size_t left = std::strlen(name);
      for (size_t k = 0; k < left; ++k)
        if (Backtrack(name + k, mask + 1, tables)) return true;
      return false;
    }
    if (*mask != '?' && !tables.Equal(static_cast<uint8_t>(*name), static_cast<uint8_t>(*mask))) return false;
    ++name;
    ++mask;
  }
}

// The extension of a name: from the last "." with no "\" or ":" after it; empty when none.
std::string_view Extension(std::string_view name) {
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') return name.substr(i);
    if (name[i] == '\\' || name[i] == ':') break;
  }
  return {};
}

}  // namespace

namespace detail {

bool WildcardMatchBacktracking(const char* name, const char* mask, const CaseTables& tables) {
  return Backtrack(name, mask, tables);
}

// entry(i, j): a call with the name from i and the mask from j ("*.*" test included);
// loop(i, j): the same without the "*.*" test, as reached after advancing over "?" or a letter.
// Columns are computed from the mask's end backwards; column j needs only column j + 1.
bool WildcardMatchTable(const char* name, const char* mask, const CaseTables& tables) {
  const size_t n = std::strlen(name);
  const size_t m = std::strlen(mask);
  std::vector<uint8_t> loopNext(n + 1), entryNext(n + 1), loopCur(n + 1), entryCur(n + 1);
  // Column m: the mask is at its end, which only the end of the name matches.
  for (size_t i = 0; i <= n; ++i) loopNext[i] = entryNext[i] = (i == n);
  for (size_t j = m; j-- > 0;) {
    const char* rest = mask + j;
    const bool star = IsStar(rest);
    const bool starDotStar = IsStarDotStar(rest);
    // anyEntry = entry(q, j + 1) for some q in [i, n - 1], built from the name's end.
    bool anyEntry = false;
    for (size_t i = n + 1; i-- > 0;) {
      bool loop;
      if (star) {
        loop = true;
      } else if (i == n) {
        loop = false;  // the mask is not at its end here
      } else if (*rest == '*') {
        anyEntry = anyEntry || entryNext[i];
        loop = anyEntry;
      } else if (*rest == '?' || tables.Equal(static_cast<uint8_t>(name[i]), static_cast<uint8_t>(*rest))) {
        loop = loopNext[i + 1];
      } else {
        loop = false;
      }
      loopCur[i] = loop;
      entryCur[i] = starDotStar || loop;
    }
    loopNext.swap(loopCur);
    entryNext.swap(entryCur);
  }
  return entryNext[0] != 0;
}

}  // namespace detail

bool WildcardMatch(const char* name, const char* mask, const CaseTables& tables) {
  int stars = 0;
  for (const char* p = mask; *p != '\0'; ++p) stars += (*p == '*');
  return stars <= 1 ? Backtrack(name, mask, tables) : detail::WildcardMatchTable(name, mask, tables);
}

bool MaskMatch(std::string_view name, std::string_view mask, const CaseTables& tables) {
  if (mask.empty()) return false;
  std::string m;
  if (const size_t at = mask.find("*.*"); at != std::string_view::npos) {
    m.append(mask.substr(0, at)).append("*").append(mask.substr(at + 3));
  } else {
    m.assign(mask);
  }
  const bool maskEndsWithDot = mask.back() == '.';
  if (maskEndsWithDot) m.pop_back();
  std::string n(name.substr(0, !name.empty() && name.back() == '.' ? name.size() - 1 : name.size()));
  if (!WildcardMatch(n.c_str(), m.c_str(), tables)) return false;
  if (!maskEndsWithDot) return true;
  const std::string_view ext = Extension(name);
  return ext.empty() || ext == ".";
}

}  // namespace archive

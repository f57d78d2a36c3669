// Wildcard and file-mask matching.
//
// The answers are those of a backtracker in which each "*" tries every remaining position of the
// name. That grows as name^stars, so it only serves as the definition: a mask with at most one "*"
// (all the program passes) is a prefix and a suffix matched in place, in O(name); a mask with more
// is evaluated by a table over (name position, mask position) that gives exactly the backtracker's
// answers in O(name x mask) time and O(name) memory, so no mask can stall a search.
#include "archive/mask.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace archive {
namespace {

bool IsStarDotStar(std::string_view mask) { return mask == "*.*"; }
bool IsStar(std::string_view mask) { return mask == "*"; }

// A name as the matcher reads it: with separatorsAlike, "\" reads as "/".
struct NameReader {
  std::string_view text;
  bool separatorsAlike = false;

  size_t size() const { return text.size(); }
  uint8_t operator[](size_t i) const {
    const char c = text[i];
    return static_cast<uint8_t>(separatorsAlike && c == '\\' ? '/' : c);
  }
};

bool CharMatches(uint8_t name, char mask, const CaseTables& tables) {
  return mask == '?' || tables.Equal(name, static_cast<uint8_t>(mask));
}

// A mask with at most one "*". The backtracker matches the part in front of the "*" character by
// character, then tries the part behind it at every remaining position, where only the position
// that ends with the name can succeed.
bool MatchAtMostOneStar(NameReader name, std::string_view mask, const CaseTables& tables) {
  if (IsStarDotStar(mask)) return true;
  const size_t star = mask.find('*');
  const std::string_view prefix = mask.substr(0, star);
  const size_t n = name.size();
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (i == n || !CharMatches(name[i], prefix[i], tables)) return false;
  }
  if (star == std::string_view::npos) return n == prefix.size();
  const std::string_view suffix = mask.substr(star + 1);
  if (suffix.empty()) return true;
  if (suffix.size() > n - prefix.size()) return false;
  const size_t from = n - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (!CharMatches(name[from + i], suffix[i], tables)) return false;
  }
  return true;
}

// entry(i, j): a call with the name from i and the mask from j ("*.*" test included);
// loop(i, j): the same without the "*.*" test, as reached after advancing over "?" or a letter.
// Columns are computed from the mask's end backwards; column j needs only column j + 1.
bool MatchTable(NameReader name, std::string_view mask, const CaseTables& tables) {
  const size_t n = name.size();
  const size_t m = mask.size();
  std::array<uint8_t, 4 * 256> local;
  std::vector<uint8_t> heap;
  uint8_t* columns = local.data();
  if (4 * (n + 1) > local.size()) {
    heap.resize(4 * (n + 1));
    columns = heap.data();
  }
  uint8_t* loopNext = columns;
  uint8_t* entryNext = columns + (n + 1);
  uint8_t* loopCur = columns + 2 * (n + 1);
  uint8_t* entryCur = columns + 3 * (n + 1);
  // Column m: the mask is at its end, which only the end of the name matches.
  for (size_t i = 0; i <= n; ++i) loopNext[i] = entryNext[i] = (i == n);
  for (size_t j = m; j-- > 0;) {
    const std::string_view rest = mask.substr(j);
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
      } else if (rest[0] == '*') {
        anyEntry = anyEntry || entryNext[i];
        loop = anyEntry;
      } else {
        loop = CharMatches(name[i], rest[0], tables) && loopNext[i + 1];
      }
      loopCur[i] = loop;
      entryCur[i] = starDotStar || loop;
    }
    std::swap(loopNext, loopCur);
    std::swap(entryNext, entryCur);
  }
  return entryNext[0] != 0;
}

bool Wildcard(NameReader name, std::string_view mask, int stars, const CaseTables& tables) {
  return stars <= 1 ? MatchAtMostOneStar(name, mask, tables) : MatchTable(name, mask, tables);
}

// No extension: no "." after the last "\" or ":", or only a final one.
bool HasNoExtension(NameReader name) {
  for (size_t i = name.size(); i-- > 0;) {
    const uint8_t c = name[i];
    if (c == '.') return i == name.size() - 1;
    if (c == '\\' || c == ':') break;
  }
  return true;
}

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

}  // namespace

FileMask::FileMask(std::string_view mask) : empty_(mask.empty()), endsWithDot_(!mask.empty() && mask.back() == '.') {
  if (const size_t at = mask.find("*.*"); at != std::string_view::npos) {
    pattern_.append(mask.substr(0, at)).append("*").append(mask.substr(at + 3));
  } else {
    pattern_.assign(mask);
  }
  if (endsWithDot_) pattern_.pop_back();
  stars_ = static_cast<int>(std::count(pattern_.begin(), pattern_.end(), '*'));
}

bool FileMask::Matches(std::string_view name, const CaseTables& tables, bool separatorsAlike) const {
  if (empty_) return false;
  const std::string_view stem = !name.empty() && name.back() == '.' ? name.substr(0, name.size() - 1) : name;
  if (!Wildcard({stem, separatorsAlike}, pattern_, stars_, tables)) return false;
  return !endsWithDot_ || HasNoExtension({name, separatorsAlike});
}

bool MaskMatch(std::string_view name, std::string_view mask, const CaseTables& tables) {
  return FileMask(mask).Matches(name, tables);
}

bool WildcardMatch(const char* name, const char* mask, const CaseTables& tables) {
  const std::string_view m(mask);
  return Wildcard({name}, m, static_cast<int>(std::count(m.begin(), m.end(), '*')), tables);
}

namespace detail {

bool WildcardMatchBacktracking(const char* name, const char* mask, const CaseTables& tables) {
  return Backtrack(name, mask, tables);
}

bool WildcardMatchTable(const char* name, const char* mask, const CaseTables& tables) {
  return MatchTable({name}, mask, tables);
}

}  // namespace detail
}  // namespace archive

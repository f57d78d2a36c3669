// File masks: "*" and "?" wildcards, compared ignoring case by the user's locale.
#pragma once

#include <string>
#include <string_view>

#include "archive/case_tables.h"

namespace archive {

// A file mask prepared once for matching many names: an empty mask matches nothing, the first
// "*.*" acts as "*", and a mask ending in "." matches only names without an extension. Matching
// builds no strings.
class FileMask {
 public:
  explicit FileMask(std::string_view mask);

  // With separatorsAlike, a "\" in the name counts as the "/" of the mask, as stored names from
  // some Windows tools need.
  [[nodiscard]] bool Matches(std::string_view name, const CaseTables& tables, bool separatorsAlike = false) const;

 private:
  bool empty_;
  bool endsWithDot_;
  int stars_ = 0;
  std::string pattern_;  // the mask with the rules above applied
};

// Name against a mask with the file-mask rules above.
[[nodiscard]] bool MaskMatch(std::string_view name, std::string_view mask,
                             const CaseTables& tables = DefaultCaseTables());

// Wildcard match of two zero-terminated byte strings: "*" spans any run (the empty one included),
// "?" exactly one character; no sets, no escapes. A mask that is "*.*" matches everything.
[[nodiscard]] bool WildcardMatch(const char* name, const char* mask,
                                 const CaseTables& tables = DefaultCaseTables());

namespace detail {
// The plain recursive backtracker, which defines the answers. WildcardMatch gives the same in
// linear time for masks with at most one "*" and by a table evaluation otherwise; the three are
// exposed so tests and the fuzzer can compare them.
[[nodiscard]] bool WildcardMatchBacktracking(const char* name, const char* mask, const CaseTables& tables);
[[nodiscard]] bool WildcardMatchTable(const char* name, const char* mask, const CaseTables& tables);
}  // namespace detail

}  // namespace archive

// File masks: "*" and "?" wildcards, compared ignoring case by the user's locale.
#pragma once

#include <string_view>

#include "archive/case_tables.h"

namespace archive {

// Name against a mask with the file-mask rules: an empty mask matches nothing, the first "*.*"
// acts as "*", and a mask ending in "." matches only names without an extension.
[[nodiscard]] bool MaskMatch(std::string_view name, std::string_view mask,
                             const CaseTables& tables = DefaultCaseTables());

// Wildcard match of two zero-terminated byte strings: "*" spans any run (the empty one included),
// "?" exactly one character; no sets, no escapes. A mask that is "*.*" matches everything.
[[nodiscard]] bool WildcardMatch(const char* name, const char* mask,
                                 const CaseTables& tables = DefaultCaseTables());

namespace detail {
// The plain recursive backtracker. WildcardMatch uses it for masks with at most one "*" and an
// equivalent table evaluation otherwise; exposed so tests and the fuzzer can compare the two.
[[nodiscard]] bool WildcardMatchBacktracking(const char* name, const char* mask, const CaseTables& tables);
[[nodiscard]] bool WildcardMatchTable(const char* name, const char* mask, const CaseTables& tables);
}  // namespace detail

}  // namespace archive

// Fuzz target: file masks and wildcards on bounded names and masks; the table evaluation must
// agree with the backtracker wherever the backtracker is cheap enough to run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/case_tables.h"
#include "archive/mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const archive::CaseTables tables[] = {archive::MakeCaseTables("ru_RU.UTF-8"),
                                               archive::MakeCaseTables("tr_TR.UTF-8")};
  if (size < 2) return 0;
  const archive::CaseTables& t = tables[data[0] & 1];
  // Split the rest at the first zero byte: mask, then name.
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.find('\0');
  if (cut == std::string::npos) return 0;
  std::string mask = rest.substr(0, cut);
  std::string name = rest.substr(cut + 1);
  if (mask.size() > 260) mask.resize(260);
  if (name.size() > 1024) name.resize(1024);
  name = name.c_str();  // zero-terminated strings: cut at an embedded zero

  const bool fast = archive::WildcardMatch(name.c_str(), mask.c_str(), t);
  int stars = 0;
  for (char c : mask) stars += c == '*';
  if (stars <= 3 && name.size() <= 64) {
    if (fast != archive::detail::WildcardMatchBacktracking(name.c_str(), mask.c_str(), t)) std::abort();
  }
  if (fast != archive::detail::WildcardMatchTable(name.c_str(), mask.c_str(), t)) std::abort();
  (void)archive::MaskMatch(name, mask, t);
  return 0;
}

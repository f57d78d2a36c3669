// Reading a parallel port's base address from procfs.
#include "lcdtest/parport_proc.h"

#include <fstream>
#include <string>

namespace lcdtest {

std::optional<uint32_t> ReadParportBase(const std::filesystem::path& procRoot, std::string_view name) {
  std::ifstream file(procRoot / "sys" / "dev" / "parport" / std::string(name) / "base-addr");
  if (!file) return std::nullopt;
  std::string text;
  // Reading up to the tab keeps only the first field, the low base: "888\t0\n" leaves "888".
  std::getline(file, text, '\t');
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
  uint64_t value = 0;
  // Where the digits should start, so blanks alone or a text not starting with a digit give
  // nothing.
  const size_t digits = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // Checked after each digit, so value stays far below 64-bit overflow; "4294967296" is refused.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  if (i == digits) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace lcdtest

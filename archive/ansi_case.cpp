// Single-byte case mapping of the user's ANSI code page, through the process's case tables.
#include "archive/ansi_case.h"

#include "archive/case_tables.h"

namespace archive {

char AnsiUpperChar(char c) {
  return static_cast<char>(DefaultCaseTables().Upper[static_cast<uint8_t>(c)]);
}

char AnsiLowerChar(char c) {
  return static_cast<char>(DefaultCaseTables().Lower[static_cast<uint8_t>(c)]);
}

std::string AnsiUpper(std::string_view text) {
  const CaseTables& tables = DefaultCaseTables();
  std::string out(text);
  for (char& c : out) c = static_cast<char>(tables.Upper[static_cast<uint8_t>(c)]);
  return out;
}

std::string AnsiLower(std::string_view text) {
  const CaseTables& tables = DefaultCaseTables();
  std::string out(text);
  for (char& c : out) c = static_cast<char>(tables.Lower[static_cast<uint8_t>(c)]);
  return out;
}

}  // namespace archive

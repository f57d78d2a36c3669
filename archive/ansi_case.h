// Single-byte case mapping of the user's ANSI code page (Windows-1251, or Turkish).
#pragma once

#include <string>
#include <string_view>

namespace archive {

char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
std::string AnsiUpper(std::string_view text);
std::string AnsiLower(std::string_view text);

}  // namespace archive

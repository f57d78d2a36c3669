// Windows-1251 <-> UTF-8, for the edges of the program (widgets, terminal, file system paths).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace archive {

std::string Cp1251ToUtf8(std::string_view text);
// Characters without a Windows-1251 form become "?".
std::string Utf8ToCp1251(std::string_view text);
// The same, but nothing when a character has no Windows-1251 form or the UTF-8 is broken: for
// text whose "?" would change its meaning (a "?" in an entry name is a wildcard).
std::optional<std::string> Utf8ToCp1251Exact(std::string_view text);

// Appends the UTF-8 form of one Unicode code point.
void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace archive

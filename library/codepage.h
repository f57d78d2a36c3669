// Windows-1251 <-> UTF-8, for the edges of the program (widgets, terminal).
#pragma once

#include <string>
#include <string_view>

namespace library {

std::string Cp1251ToUtf8(std::string_view text);
// Characters without a Windows-1251 form become "?".
std::string Utf8ToCp1251(std::string_view text);

}  // namespace library

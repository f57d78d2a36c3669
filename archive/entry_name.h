// Stored entry names as the rest of the program sees them, shared by directory reading and recovery.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "archive/name_index.h"

namespace archive {

// Appends a stored name to names as the next slot: cut at its first zero byte, then converted
// from the OEM code page (CP866) to the ANSI one (Windows-1251) when asked. Returns the kept name.
std::string_view ConvertName(std::span<const uint8_t> stored, bool oemFileNames, NameIndex& names);

}  // namespace archive

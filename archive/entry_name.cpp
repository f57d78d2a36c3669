// ConvertName: one pass over the stored bytes, straight into the name index's blocks.
#include "archive/entry_name.h"

#include <cstring>

#include "archive/oem_codepage.h"

namespace archive {

std::string_view ConvertName(std::span<const uint8_t> stored, bool oemFileNames, NameIndex& names) {
  // An empty span skips memchr, whose pointer must not be null even for a zero size; such a name
  // keeps length 0.
  const void* zero = stored.empty() ? nullptr : std::memchr(stored.data(), 0, stored.size());
  // The name stops at its first zero byte: stored bytes 'a', 0, 'b' give length 1.
  const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - stored.data()) : stored.size();
  return names.AppendWith(length, [stored, length, oemFileNames](char* out) {
    if (!oemFileNames) {
      if (length > 0) std::memcpy(out, stored.data(), length);
      return length;
    }
    const std::array<uint8_t, 256>& oem = OemToAnsiTable();
    // Each byte indexes the 256-entry table directly, so no byte value can fall out of range.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(oem[stored[i]]);
    return length;
  });
}

}  // namespace archive

// ConvertName: one pass over the stored bytes, straight into the name index's blocks.
#include "archive/entry_name.h"

#include "archive/oem_codepage.h"

namespace archive {

std::string_view ConvertName(std::span<const uint8_t> stored, bool oemFileNames, NameIndex& names) {
  return names.AppendWith(stored.size(), [stored, oemFileNames](char* out) {
    const std::array<uint8_t, 256>& oem = OemToAnsiTable();
    size_t n = 0;
    if (oemFileNames) {
      for (; n < stored.size() && stored[n] != 0; ++n) out[n] = static_cast<char>(oem[stored[n]]);
    } else {
      for (; n < stored.size() && stored[n] != 0; ++n) out[n] = static_cast<char>(stored[n]);
    }
    return n;
  });
}

}  // namespace archive

// Reading the sources of the sample module library: catalogue, module descriptions, font.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

// One module, from modules/<Id>/module.txt; texts are UTF-8 as in the repository.
struct ModuleSource {
  std::string Id;                  // folder under modules/
  std::string Name;                // module name, the module's folder name in the archive
  int Columns = 0;
  int Rows = 0;
  uint32_t Glass = 0;              // 0xRRGGBB of the glass with the backlight on
  uint32_t Lit = 0;                // dots that are on
  uint32_t Unlit = 0;              // dots that are off, faintly visible on real glass
  std::vector<std::string> Lines;  // what Data.ini writes, one per row from the top
  std::filesystem::path DataScript;
  std::filesystem::path ClearScript;
};

struct CategorySource {
  std::string Name;
  std::vector<ModuleSource> Modules;
};

// Categories and modules in archive order. Raises std::runtime_error naming the file and line
// of anything malformed (unknown key, text wider than the module, missing script, ...).
std::vector<CategorySource> ReadLibrarySources(const std::filesystem::path& dataDir);

// The 5x8 glyphs of font5x8.txt: rows 1-7 of each defined character code, bit 4 on the left.
struct Font {
  std::array<std::array<uint8_t, 7>, 256> Glyphs{};
  std::bitset<256> Defined;
};
Font ReadFont(const std::filesystem::path& fontFile);

// UTF-8 to the DOS Cyrillic code page the archive stores names in; raises on anything else.
std::string Utf8ToCp866(std::string_view utf8);

}  // namespace datagen

// Build step: compiles the readable glyph files of the character ROMs into C++ tables, so the
// programs need no data files at run time. Any mistake in a file stops the build with its line.
//
// usage: char_rom_compiler OUT.cpp NAME=FILE...   (NAME: the RomTable variable, e.g. kRomA00)
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
  bool present = false;
  char32_t unicode = 0;
  std::vector<uint8_t> rows;
};

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

bool IsHex(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos; }

class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  bool Read(std::array<Glyph, 256>& glyphs) {
    std::ifstream in(path_);
    if (!in) return Fail("cannot open the file");
    std::string line;
    Glyph* current = nullptr;
    int currentCode = -1;
    while (std::getline(in, line)) {
      ++lineNo_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (current == nullptr && !line.empty() && line[0] == '#') continue;  // comments stand between glyphs
      if (line.empty()) {
        if (current && !Finish(*current)) return false;
        current = nullptr;
        continue;
      }
      if (current == nullptr) {
        currentCode = ParseHeader(line, glyphs);
        if (currentCode < 0) return false;
        current = &glyphs[static_cast<size_t>(currentCode)];
        continue;
      }
      if (line.size() != 5 || line.find_first_not_of("#.") != std::string::npos) {
        return Fail("a dot row is five of '#' and '.', got '" + line + "'");
      }
      uint8_t bits = 0;
      for (char c : line) bits = static_cast<uint8_t>((bits << 1) | (c == '#' ? 1 : 0));
      current->rows.push_back(bits);
    }
    if (current && !Finish(*current)) return false;
    return true;
  }

 private:
  bool Fail(const std::string& message) {
    std::cerr << path_ << ':' << lineNo_ << ": " << message << '\n';
    return false;
  }

  int ParseHeader(const std::string& line, std::array<Glyph, 256>& glyphs) {
    std::istringstream words(line);
    std::string code, unicode, shown;
    words >> code >> unicode;
    std::getline(words >> std::ws, shown);
    if (code.size() != 2 || !IsHex(code)) return Fail("a glyph starts with its code as two hex digits"), -1;
    const int value = std::stoi(code, nullptr, 16);
    if (value < 0x10) return Fail("codes 00-0F are CGRAM, not ROM"), -1;
    Glyph& glyph = glyphs[static_cast<size_t>(value)];
    if (glyph.present) return Fail("code " + code + " is drawn twice"), -1;
    glyph.present = true;
    if (unicode == "-") {
      if (!shown.empty()) return Fail("a glyph without a Unicode character shows none"), -1;
    } else {
      if (unicode.size() < 6 || unicode.compare(0, 2, "U+") != 0 || !IsHex(unicode.substr(2))) {
        return Fail("after the code comes U+XXXX or '-'"), -1;
      }
      glyph.unicode = static_cast<char32_t>(std::stoul(unicode.substr(2), nullptr, 16));
      if (glyph.unicode == 0 || glyph.unicode > 0x10FFFF) return Fail("not a Unicode character"), -1;
      if (!shown.empty() && shown != Utf8(glyph.unicode)) return Fail("'" + shown + "' is not " + unicode), -1;
    }
    return value;
  }

  bool Finish(const Glyph& glyph) {
    const size_t n = glyph.rows.size();
    if (n != 0 && n != 8 && n != 11) return Fail("a glyph has 8 rows (5x8) or 11 rows (5x10), this one " + std::to_string(n));
    if (n != 0 && glyph.rows.back() != 0) return Fail("the last row is the cursor row and stays dark");
    return true;
  }

  std::string path_;
  int lineNo_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: char_rom_compiler OUT.cpp NAME=FILE...\n";
    return 2;
  }
  std::ostringstream out;
  out << "// Generated from the glyph files under data/rom/ by char_rom_compiler; do not edit.\n"
         "#include \"display/char_rom_tables.h\"\n\nnamespace display::detail {\n";
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::cerr << "char_rom_compiler: expected NAME=FILE, got '" << arg << "'\n";
      return 2;
    }
    std::array<Glyph, 256> glyphs{};
    if (!Reader(arg.substr(eq + 1)).Read(glyphs)) return 1;
    out << "\nconst RomTable " << arg.substr(0, eq) << " = {\n  {";
    for (const Glyph& g : glyphs) out << "0x" << std::hex << static_cast<uint32_t>(g.unicode) << std::dec << "u,";
    out << "},\n  {";
    for (const Glyph& g : glyphs) out << g.rows.size() << ',';
    out << "},\n  {{\n";
    for (const Glyph& g : glyphs) {
      out << "    {{";
      for (uint8_t r : g.rows) out << static_cast<int>(r) << ',';
      out << "}},\n";
    }
    out << "  }},\n};\n";
  }
  out << "\n}  // namespace display::detail\n";
  // Written only when changed, so an unchanged ROM does not rebuild the library.
  const std::string text = out.str();
  {
    std::ifstream old(argv[1], std::ios::binary);
    std::stringstream buffer;
    buffer << old.rdbuf();
    if (old && buffer.str() == text) return 0;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << text;
  return file.good() ? 0 : 1;
}

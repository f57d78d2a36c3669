// Parses catalogue.txt, modules/*/module.txt and font5x8.txt into plain structures.
#include "data/tools/module_sources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace datagen {

namespace {

namespace fs = std::filesystem;

// Messages read "path:line: what"; checks that concern the whole file rather than one line pass 0
// as the line.
[[noreturn]] void Fail(const fs::path& file, int line, const std::string& what) {
  throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + what);
}

// Returns every line, blanks and comments included, so that a line's index plus one is its line
// number in error messages.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot open");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The stream is binary, so a CRLF file leaves a '\r' on each line; dropping it makes keys and
    // values compare the same whatever the line endings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsCommentOrBlank(const std::string& line) {
  return line.empty() || line[0] == '#';
}

// The whole text must be one hex number no larger than max: stoul stops at the first non-hex
// character, so "12x" leaves used at 2 and fails, while "FF00" with max 0xFFFFFF gives 0xFF00.
uint32_t ParseHex(const fs::path& file, int lineNo, const std::string& text, uint32_t max) {
  size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 16);
  } catch (const std::exception&) {
    // A conversion error is folded into used == 0 so that the single check below reports every bad
    // number the same way.
    used = 0;
  }
  if (used == 0 || used != text.size() || value > max) Fail(file, lineNo, "bad number '" + text + "'");
  return static_cast<uint32_t>(value);
}

// Accepts only 1..max written in decimal with nothing after it; for columns (max 40), "0" and "41"
// both fail.
int ParseCount(const fs::path& file, int lineNo, const std::string& text, int max) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < 1 || value > max) {
    Fail(file, lineNo, "bad count '" + text + "'");
  }
  return value;
}

ModuleSource ReadModule(const fs::path& modulesDir, const std::string& id) {
  ModuleSource module;
  module.Id = id;
  const fs::path file = modulesDir / id / "module.txt";
  const std::vector<std::string> lines = ReadLines(file);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string& line = lines[i];
    if (IsCommentOrBlank(line)) continue;
    // Splits at the first " = ", so a value may itself contain " = " and keeps its own leading
    // blanks, which text lines rely on.
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) Fail(file, lineNo, "expected 'key = value'");
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 3);  // kept as written: text lines may hold blanks
    // A repeated scalar key keeps the last value; each "line" key appends, so rows follow file
    // order.
    if (key == "name") module.Name = value;
    else if (key == "columns") module.Columns = ParseCount(file, lineNo, value, 40);
    else if (key == "rows") module.Rows = ParseCount(file, lineNo, value, 4);
    else if (key == "glass") module.Glass = ParseHex(file, lineNo, value, 0xFFFFFF);
    else if (key == "lit") module.Lit = ParseHex(file, lineNo, value, 0xFFFFFF);
    else if (key == "unlit") module.Unlit = ParseHex(file, lineNo, value, 0xFFFFFF);
    else if (key == "line") module.Lines.push_back(value);
    else Fail(file, lineNo, "unknown key '" + key + "'");
  }
  // ParseCount never returns 0, so a zero here means the key was absent.
  if (module.Name.empty() || module.Columns == 0 || module.Rows == 0) {
    Fail(file, 0, "name, columns and rows are required");
  }
  if (module.Lines.size() != static_cast<size_t>(module.Rows)) Fail(file, 0, "one line per row");
  for (const std::string& text : module.Lines) {
    // Width is measured in bytes of the UTF-8 text, so a Cyrillic letter counts as two columns
    // here.
    if (text.size() > static_cast<size_t>(module.Columns)) Fail(file, 0, "line wider than the module: " + text);
  }
  module.DataScript = modulesDir / id / "Data.ini";
  // A module's own Cls.ini is preferred over the shared one in the modules folder.
  module.ClearScript = fs::exists(modulesDir / id / "Cls.ini") ? modulesDir / id / "Cls.ini"
                                                                 : modulesDir / "Cls.ini";
  if (!fs::exists(module.DataScript)) Fail(module.DataScript, 0, "missing");
  if (!fs::exists(module.ClearScript)) Fail(module.ClearScript, 0, "missing");
  return module;
}

}  // namespace

// A "category NAME" line opens a group, and each following "module FOLDER" line reads
// modules/FOLDER/module.txt into it; the offsets 9 and 7 are the prefix lengths.
std::vector<CategorySource> ReadLibrarySources(const fs::path& dataDir) {
  const fs::path file = dataDir / "catalogue.txt";
  const std::vector<std::string> lines = ReadLines(file);
  std::vector<CategorySource> categories;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string& line = lines[i];
    if (IsCommentOrBlank(line)) continue;
    if (line.rfind("category ", 0) == 0) {
      categories.push_back(CategorySource{line.substr(9), {}});
    } else if (line.rfind("module ", 0) == 0) {
      if (categories.empty()) Fail(file, lineNo, "module before any category");
      categories.back().Modules.push_back(ReadModule(dataDir / "modules", line.substr(7)));
    } else {
      Fail(file, lineNo, "expected 'category NAME' or 'module FOLDER'");
    }
  }
  return categories;
}

Font ReadFont(const fs::path& fontFile) {
  Font font;
  const std::vector<std::string> lines = ReadLines(fontFile);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    if (IsCommentOrBlank(lines[i])) continue;
    // Each line is a hex code followed by seven hex row values of at most 0x1F; fields after the
    // seventh are ignored, and a repeated code overwrites the earlier glyph.
    std::istringstream fields(lines[i]);
    std::string code;
    fields >> code;
    const uint32_t c = ParseHex(fontFile, lineNo, code, 0xFF);
    for (uint8_t& row : font.Glyphs[c]) {
      std::string bits;
      if (!(fields >> bits)) Fail(fontFile, lineNo, "seven rows expected");
      row = static_cast<uint8_t>(ParseHex(fontFile, lineNo, bits, 0x1F));
    }
    font.Defined.set(c);
  }
  return font;
}

// Only ASCII and two-byte UTF-8 sequences are accepted; any three- or four-byte sequence raises.
std::string Utf8ToCp866(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) {
      out += static_cast<char>(b0);
      ++i;
      continue;
    }
    if ((b0 & 0xE0) != 0xC0 || i + 1 >= utf8.size()) {
      throw std::runtime_error("no CP866 form for '" + std::string(utf8) + "'");
    }
    // The code point joins the lead byte's low five bits with the next byte's low six: "Я" is D0
    // AF, giving (0x10 << 6) | 0x2F = 0x42F, which maps to 0x80 + 0x1F = 0x9F.
    const uint32_t cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
    i += 2;
    if (cp >= 0x410 && cp <= 0x43F) out += static_cast<char>(0x80 + (cp - 0x410));       // А..п
    else if (cp >= 0x440 && cp <= 0x44F) out += static_cast<char>(0xE0 + (cp - 0x440));  // р..я
    else if (cp == 0x401) out += static_cast<char>(0xF0);                                 // Ё
    else if (cp == 0x451) out += static_cast<char>(0xF1);                                 // ё
    else throw std::runtime_error("no CP866 form for '" + std::string(utf8) + "'");
  }
  return out;
}

}  // namespace datagen

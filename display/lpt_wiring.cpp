// Reading a wiring text such as "E=C0,RW=C1,RS=C2,E2=C3".
#include "display/lpt_wiring.h"

#include <array>
#include <cstdio>

namespace display {
namespace {

// Strips only spaces and tabs from both ends; a text of nothing else becomes empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The text as it can be shown in a message: odd bytes as \xNN, long texts cut.
std::string Quoted(std::string_view text) {
  // Quotes and backslashes are written in the \xNN form too, so the shown text cannot be mistaken
  // for its own quoting; only the first 40 bytes are shown, with ... after them.
  constexpr size_t kShown = 40;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (text.size() > kShown) out += "...";
  return out + "\"";
}

// The position of a name here is its index in `source` and the order of Wiring's fields: e, rw,
// rs, e2.
constexpr std::array<std::string_view, 4> kLineNames = {"E", "RW", "RS", "E2"};

}  // namespace

std::optional<Wiring> ParseWiring(std::string_view text, std::string& error) {
  // -2: not given; -1: tied (R/W to ground, E2 absent); 0-3: control bit.
  std::array<int, 4> source = {-2, -2, -2, -2};
  // A text of only blanks is reported here, before the item loop would call it an empty item.
  if (Trim(text).empty()) {
    error = "the wiring is empty; expected something like E=C0,RW=C1,RS=C2";
    return std::nullopt;
  }
  size_t start = 0;
  // Each comma-separated piece is one item, including the one after a trailing comma: "E=C0,"
  // leaves start equal to the size, so an empty item is found and reported; the break below ends a
  // text with no trailing comma.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = Trim(text.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) {
      error = "empty item in the wiring " + Quoted(text) + "; items are LINE=BIT separated by commas";
      return std::nullopt;
    }
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      error = "expected LINE=BIT (such as E=C0), got " + Quoted(item);
      return std::nullopt;
    }
    const std::string name = Upper(Trim(item.substr(0, equals)));
    const std::string bit = Upper(Trim(item.substr(equals + 1)));
    size_t line = 0;
    while (line < kLineNames.size() && kLineNames[line] != name && !(line == 1 && name == "R/W")) ++line;
    if (line == kLineNames.size()) {
      error = "unknown display line " + Quoted(name) + " in the wiring; the lines are E, RW, RS and E2";
      return std::nullopt;
    }
    if (source[line] != -2) {
      error = std::string(kLineNames[line]) + " is given twice in the wiring";
      return std::nullopt;
    }
    // Only C0-C3 name a source; GND or - is accepted for RW alone.
    if (bit.size() == 2 && bit[0] == 'C' && bit[1] >= '0' && bit[1] <= '3') {
      source[line] = bit[1] - '0';
    } else if (line == 1 && (bit == "GND" || bit == "-")) {
      source[line] = -1;  // R/W tied to ground: every cycle is a write
    } else {
      error = "the wiring connects " + std::string(kLineNames[line]) + " to " + Quoted(bit) +
              ", which is not a control bit; use C0, C1, C2 or C3" + (line == 1 ? " (or GND for R/W tied low)" : "");
      return std::nullopt;
    }
    if (comma == text.size()) break;
  }
  // E, RW and RS must all be given; E2, at index 3, may be left out.
  for (size_t line = 0; line < 3; ++line) {
    if (source[line] == -2) {
      error = "the wiring does not say where " + std::string(kLineNames[line]) + " is connected";
      return std::nullopt;
    }
  }
  // Tied lines (-1) are skipped, so only two lines on one real control bit collide; for example
  // E=C0,RW=C0 fails.
  for (size_t a = 0; a < source.size(); ++a) {
    for (size_t b = a + 1; b < source.size(); ++b) {
      if (source[a] >= 0 && source[a] == source[b]) {
        error = "C" + std::to_string(source[a]) + " cannot drive both " + std::string(kLineNames[a]) + " and " +
                std::string(kLineNames[b]);
        return std::nullopt;
      }
    }
  }
  // An E2 that was never given becomes -1, not connected.
  return Wiring{source[0], source[1], source[2], source[3] == -2 ? -1 : source[3]};
}

}  // namespace display

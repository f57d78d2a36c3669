// Windows-1251 <-> UTF-8 conversion through the code page's table.
#include "archive/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace archive {
namespace {

// Unicode code points of bytes 0x80..0xFF; U+FFFD marks the one unassigned byte (0x98).
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The UTF-8 form of every Windows-1251 byte: its length, then its (at most three) bytes. Every
// character of the code page lies below U+10000.
struct Utf8Form {
  uint8_t length;
  std::array<char, 3> bytes;
};

const std::array<Utf8Form, 256>& Utf8Forms() {
  static const std::array<Utf8Form, 256> forms = [] {
    std::array<Utf8Form, 256> f{};
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = b < 0x80 ? char32_t(b) : char32_t{kHigh[b - 0x80]};
      std::string bytes;
      AppendUtf8(cp, bytes);
      f[b].length = static_cast<uint8_t>(bytes.size());
      std::copy(bytes.begin(), bytes.end(), f[b].bytes.begin());
    }
    return f;
  }();
  return forms;
}

// The Windows-1251 byte of a code point; false when the code page has none.
bool ToCp1251(char32_t cp, char& out) {
  if (cp < 0x80) {
    out = static_cast<char>(cp);
    return true;
  }
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp && cp != 0xFFFD) {
      out = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

// Converts text; characters without a Windows-1251 form (and broken UTF-8) become "?" and clear
// exact.
std::string Convert(std::string_view text, bool& exact) {
  exact = true;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
      out += '?';
      exact = false;
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      const auto c = static_cast<uint8_t>(text[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out += '?';
      exact = false;
      ++i;
      continue;
    }
    char converted = '?';
    if (!ToCp1251(cp, converted)) exact = false;
    out += converted;
    i += len;
  }
  return out;
}

}  // namespace

// Written through a table into room for the longest result, which is cut to size at the end:
// names on their way to a terminal or a widget pass here by the thousand.
std::string Cp1251ToUtf8(std::string_view text) {
  const std::array<Utf8Form, 256>& forms = Utf8Forms();
  std::string out(text.size() * 3, '\0');
  char* p = out.data();
  for (char ch : text) {
    const Utf8Form& form = forms[static_cast<uint8_t>(ch)];
    std::memcpy(p, form.bytes.data(), form.bytes.size());
    p += form.length;
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  bool exact = true;
  return Convert(text, exact);
}

std::optional<std::string> Utf8ToCp1251Exact(std::string_view text) {
  bool exact = true;
  std::string converted = Convert(text, exact);
  if (!exact) return std::nullopt;
  return converted;
}

void AppendUtf8(char32_t codePoint, std::string& out) {
  const auto byte = [&out](uint32_t value) { out.push_back(static_cast<char>(value)); };
  const uint32_t c = codePoint;
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

}  // namespace archive

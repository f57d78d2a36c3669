// The colour table and the words that select its entries.
#include "display/glass_colours.h"

#include <algorithm>
#include <string>

namespace display {
namespace {

// Positive modules: dark dots on a light glass; negative ones: light dots on a dark glass. The
// blue, yellow-green and black entries match the sample library's pictures.
constexpr GlassColourChoice kChoices[] = {
    {"yellow-green", "жёлто-зелёный", GlassColors{}},
    {"green", "зелёный", {0x7CC04A, 0x15300C, 0x72B442}},
    {"blue", "синий", {0x1E3CD2, 0xEEF3FF, 0x2A49DC}},
    {"black", "белый на чёрном", {0x121416, 0xF2F2F2, 0x1D2023}},
    {"red", "красный на чёрном", {0x140606, 0xFF3A28, 0x241010}},
    {"amber", "янтарный на чёрном", {0x141006, 0xFFA41E, 0x241C0C}},
    {"grey", "серый", {0xB4B8B0, 0x1E2226, 0xA8ACA4}},
    {"white", "чёрный на белом (FSTN)", {0xE6E9E4, 0x16181A, 0xDADDD8}},
};

enum Index : size_t { kYellowGreen, kGreen, kBlue, kBlack, kRed, kAmber, kGrey, kWhite };

// Word stems in lower case, ё written е, Windows-1251 (as \x escapes, since the source is UTF-8),
// most specific first: "жёлто-зелёный" before "зелёный", "белый на чёрном" before "белый".
struct Word {
  const char* stem;
  Index colour;
};
constexpr Word kWords[] = {
    {"\xE6\xE5\xEB\xF2\xEE-\xE7\xE5\xEB\xE5\xED", kYellowGreen},  // желто-зелен
    {"\xE6\xE5\xEB\xF2\xEE\xE7\xE5\xEB\xE5\xED", kYellowGreen},   // желтозелен
    {"yellow-green", kYellowGreen},
    {"yellow", kYellowGreen},
    {"\xED\xE5\xE3\xE0\xF2\xE8\xE2", kBlack},                    // негатив
    {"negative", kBlack},
    {"\xEA\xF0\xE0\xF1\xED", kRed},                              // красн
    {"red", kRed},
    {"\xFF\xED\xF2\xE0\xF0\xED", kAmber},                        // янтарн
    {"\xEE\xF0\xE0\xED\xE6\xE5\xE2", kAmber},                    // оранжев
    {"amber", kAmber},
    {"orange", kAmber},
    {"\xE1\xE5\xEB\xFB\xE9 \xED\xE0 \xF7\xE5\xF0\xED", kBlack},  // белый на черн
    {"\xE1\xE5\xEB\xFB\xE5 \xED\xE0 \xF7\xE5\xF0\xED", kBlack},  // белые на черн
    {"white on black", kBlack},
    {"\xE7\xE5\xEB\xE5\xED", kGreen},                            // зелен
    {"green", kGreen},
    {"\xF1\xE8\xED\xE8", kBlue},                                 // сини(й)
    {"\xF1\xE8\xED\xFF", kBlue},                                 // синя(я)
    {"blue", kBlue},
    {"\xF7\xE5\xF0\xED", kBlack},                                // черн
    {"black", kBlack},
    {"\xF1\xE5\xF0\xFB", kGrey},                                 // серы(й)
    {"\xF1\xE5\xF0\xE0\xFF", kGrey},                             // серая
    {"grey", kGrey},
    {"gray", kGrey},
    {"fstn", kWhite},
    {"\xE1\xE5\xEB", kWhite},                                    // бел
    {"white", kWhite},
};

// Lower case in Windows-1251, with ё (and Ё) as е.
char Fold(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte + 0x20);
  if (byte >= 0xC0 && byte <= 0xDF) return static_cast<char>(byte + 0x20);
  if (byte == 0xA8 || byte == 0xB8) return static_cast<char>(0xE5);
  return c;
}

bool IsLetter(char c) {
  const auto byte = static_cast<unsigned char>(Fold(c));
  return (byte >= 'a' && byte <= 'z') || byte >= 0xE0;
}

// Whether a word of the text starts with the stem ("red" in "16x2 red", not in "ordered").
bool HasWordStartingWith(const std::string& text, std::string_view stem) {
  for (size_t at = text.find(stem); at != std::string::npos; at = text.find(stem, at + 1)) {
    if (at == 0 || !IsLetter(text[at - 1])) return true;
  }
  return false;
}

}  // namespace

std::span<const GlassColourChoice> GlassColourChoices() { return kChoices; }

const GlassColourChoice& ColourFromModuleName(std::string_view nameCp1251) {
  std::string folded(nameCp1251);
  std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
  for (const Word& word : kWords) {
    if (HasWordStartingWith(folded, word.stem)) return kChoices[word.colour];
  }
  return kChoices[kYellowGreen];
}

const GlassColourChoice* FindGlassColour(std::string_view key) {
  for (const GlassColourChoice& choice : kChoices) {
    const std::string_view name(choice.key);
    if (name.size() == key.size() &&
        std::equal(name.begin(), name.end(), key.begin(), [](char a, char b) { return a == Fold(b); })) {
      return &choice;
    }
  }
  return nullptr;
}

}  // namespace display

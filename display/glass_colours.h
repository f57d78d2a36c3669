// The colours of a module's glass, picked from the words of its name ("16x2 синий" is white dots
// on blue), so the virtual display looks like the module on the bench.
#pragma once

#include <span>
#include <string_view>

#include "display/glass_image.h"

namespace display {

struct GlassColourChoice {
  const char* key;      // lcdtool's name for it (`--colour blue`)
  const char* caption;  // the window's name for it, UTF-8
  GlassColors colors;
};

// Every colour the window offers, yellow-green first.
[[nodiscard]] std::span<const GlassColourChoice> GlassColourChoices();

// The colour a module name (Windows-1251, as the library stores it) speaks of, matched without
// regard to case and with ё read as е; yellow-green when no word matches.
[[nodiscard]] const GlassColourChoice& ColourFromModuleName(std::string_view nameCp1251);

// The colour with this key (ASCII, any case); null for none.
[[nodiscard]] const GlassColourChoice* FindGlassColour(std::string_view key);

}  // namespace display

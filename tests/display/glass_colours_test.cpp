// The glass colour a module's name selects, and lcdtool's colour names.
#include "display/glass_colours.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/codepage.h"
#include "data/tools/module_sources.h"

namespace display {
namespace {

// Turns each UTF-8 literal into Windows-1251 before it reaches ColourFromModuleName, so the
// Cyrillic colour words are matched byte for byte as the library stores them.
std::string Cp1251(const char* utf8) { return archive::Utf8ToCp1251(utf8); }

// Upper and lower case, and spellings with or without ё, select the same colour. A name with no
// colour word, including an empty one, falls back to yellow-green.
TEST(GlassColoursTest, ModuleNamesSelectTheColourTheirWordsName) {
  const struct {
    const char* name;  // UTF-8 here, Windows-1251 as the library holds it
    const char* colour;
  } cases[] = {
      {"16x2 синий", "blue"},
      {"16x4 СИНИЙ", "blue"},
      {"20x4 белый на чёрном", "black"},
      {"20x4 Белый на черном", "black"},
      {"16x2 жёлто-зелёный", "yellow-green"},
      {"16x2 ЖЕЛТО-ЗЕЛЁНЫЙ", "yellow-green"},
      {"16x2 зелёный", "green"},
      {"16x1 чёрный", "black"},
      {"20x2 FSTN негатив", "black"},
      {"20x2 fstn", "white"},
      {"40x2 красный", "red"},
      {"16x2 янтарный", "amber"},
      {"16x2 оранжевая подсветка", "amber"},
      {"24x2 серый", "grey"},
      {"16x2 blue", "blue"},
      {"16x2 ordered", "yellow-green"},
      {"16x2", "yellow-green"},
      {"", "yellow-green"},
  };
  // The name goes into the failure message so that a mismatch shows which case failed.
  for (const auto& c : cases) {
    EXPECT_STREQ(ColourFromModuleName(Cp1251(c.name)).key, c.colour) << c.name;
  }
}

// Each lookup must return the address of that very entry in GlassColourChoices, both by its key as
// given and upper-cased. Unknown, empty and prefix-only names give nullptr.
TEST(GlassColoursTest, ColoursAreFoundByTheirNamesInAnyCase) {
  for (const GlassColourChoice& choice : GlassColourChoices()) {
    EXPECT_EQ(FindGlassColour(choice.key), &choice);
    std::string upper(choice.key);
    // The cast to unsigned char keeps toupper defined for bytes above 0x7F.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindGlassColour(upper), &choice);
  }
  EXPECT_EQ(FindGlassColour("purple"), nullptr);
  EXPECT_EQ(FindGlassColour(""), nullptr);
  EXPECT_EQ(FindGlassColour("blu"), nullptr);
}

// Lit dots must differ from both the glass and the unlit dots, or text could not be seen.
TEST(GlassColoursTest, EveryColourTellsDotsFromGlass) {
  for (const GlassColourChoice& choice : GlassColourChoices()) {
    EXPECT_NE(choice.colors.lit, choice.colors.glass) << choice.key;
    EXPECT_NE(choice.colors.lit, choice.colors.unlit) << choice.key;
  }
}

// The sample library's pictures and the virtual display show every module in the same colours.
TEST(GlassColoursTest, SampleModulesGetTheColoursOfTheirPictures) {
  // Each sample module's name, converted as above, must give the glass, lit and unlit colours its
  // source records.
  for (const datagen::CategorySource& category : datagen::ReadLibrarySources(LCDTEST_SAMPLE_SOURCES_DIR)) {
    for (const datagen::ModuleSource& module : category.Modules) {
      const GlassColors colors = ColourFromModuleName(Cp1251(module.Name.c_str())).colors;
      EXPECT_EQ(colors.glass, module.Glass) << module.Id;
      EXPECT_EQ(colors.lit, module.Lit) << module.Id;
      EXPECT_EQ(colors.unlit, module.Unlit) << module.Id;
    }
  }
}

}  // namespace
}  // namespace display

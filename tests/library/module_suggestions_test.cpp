// The names lcdtool offers for a --module value that names no module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "library/codepage.h"

namespace cli {
namespace {

library::ModuleCatalogue Catalogue(const std::vector<std::pair<std::string, std::vector<std::string>>>& utf8) {
  library::ModuleCatalogue catalogue;
  for (const auto& [category, modules] : utf8) {
    catalogue.push_back({library::Utf8ToCp1251(category), library::kCategoryColor, {}});
    for (const std::string& module : modules) catalogue.back().Buttons.push_back({library::Utf8ToCp1251(module)});
  }
  return catalogue;
}

TEST(SuggestModules, OffersTheOneModuleOfANameOrTheNearestNames) {
  const library::ModuleCatalogue catalogue =
      Catalogue({{"Символьные, 2 строки", {"16x2 синий", "20x2 белый", "8x2 жёлтый"}},
                 {"Символьные, 4 строки", {"16x4 синий", "20x4 белый"}},
                 {"Графические", {"20x2 белый"}}});
  const struct {
    const char* asked;
    std::vector<std::string> offered;
  } cases[] = {
      {"16x2 синий", {"Символьные, 2 строки\\16x2 синий"}},
      {"16X2 СИНИЙ", {"Символьные, 2 строки\\16x2 синий"}},  // case as the archive ignores it
      {"20x2 белый", {}},                                      // two categories hold it: no guess
      {"16x2 синйи", {"Символьные, 2 строки\\16x2 синий"}},  // the nearest only
      {"Символьные, 2 строки\\16x2 синии", {"Символьные, 2 строки\\16x2 синий"}},
      // Equally near: both, in the order of the list.
      {"Символьные, 4 строки\\16x2 синий", {"Символьные, 2 строки\\16x2 синий", "Символьные, 4 строки\\16x4 синий"}},
      {"совсем другое", {}},
      // A listed module whose script is missing: its own name would be no help.
      {"символьные, 2 строки\\16X2 синий", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> offered;
    for (const std::string& name : SuggestModules(catalogue, library::Utf8ToCp1251(c.asked))) {
      offered.push_back(library::Cp1251ToUtf8(name));
    }
    EXPECT_EQ(offered, c.offered) << c.asked;
  }
}

}  // namespace
}  // namespace cli

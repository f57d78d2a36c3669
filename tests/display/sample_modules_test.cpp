// Every module of the sample library on the model: Data.ini leaves the module's text lines on a
// glass of its size without a warning, even for the slowest controller clock, and Cls.ini after it
// leaves the glass blank.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/tools/module_sources.h"
#include "tests/display/model_harness.h"

namespace display::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every warning, the strict level's too: the sample scripts are meant as examples that work on any
// controller the data sheet allows.
std::vector<std::string> AllWarnings(const VirtualDisplay& display) {
  std::vector<std::string> out;
  for (const Warning& w : display.Warnings()) out.push_back(std::to_string(w.line) + ": " + cli::WarningSentence(w));
  return out;
}

std::vector<datagen::ModuleSource> SampleModules() {
  std::vector<datagen::ModuleSource> modules;
  for (const auto& category : datagen::ReadLibrarySources(LCDTEST_SAMPLE_SOURCES_DIR)) {
    modules.insert(modules.end(), category.Modules.begin(), category.Modules.end());
  }
  return modules;
}

TEST(SampleModules, DataScriptShowsThePicturesTextAndClearScriptBlanksIt) {
  const std::vector<datagen::ModuleSource> modules = SampleModules();
  ASSERT_GE(modules.size(), 8u);
  for (const datagen::ModuleSource& module : modules) {
    SCOPED_TRACE(module.Id);
    const Geometry geometry = GeometryFromName(module.Name);
    ASSERT_EQ(geometry, (Geometry{module.Columns, module.Rows}));
    VirtualDisplay display({.geometry = geometry});
    Play(display, ReadFile(module.DataScript));
    std::vector<std::string> expected;
    for (std::string line : module.Lines) expected.push_back(line.append(static_cast<size_t>(geometry.columns) - line.size(), ' '));
    const DisplayFrame frame = display.Frame();
    EXPECT_THAT(Rows(frame), ElementsAreArray(expected));
    EXPECT_TRUE(frame.displayOn);
    EXPECT_THAT(AllWarnings(display), IsEmpty());

    display.BeginRun();
    Play(display, ReadFile(module.ClearScript));
    EXPECT_THAT(Rows(display.Frame()), ElementsAreArray(std::vector<std::string>(
                                           static_cast<size_t>(geometry.rows), std::string(static_cast<size_t>(geometry.columns), ' '))));
    EXPECT_THAT(AllWarnings(display), IsEmpty());
  }
}

}  // namespace
}  // namespace display::test

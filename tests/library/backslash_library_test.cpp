// A module library whose archive was written by a Windows tool that stores "\" as the separator:
// its modules are listed, and a click on one finds the picture and the scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "library/module_library.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace {

using archive::test::ZipBuilder;
using test_support::ScopedWorkDir;

// Turns text into the byte vector the library's loaders return, so results compare directly with
// EXPECT_EQ.
std::vector<uint8_t> B(const std::string& text) { return {text.begin(), text.end()}; }

// Every stored name uses backslashes. "Displays\" with external attribute 0x10 is a directory
// entry. Method 8 (deflate) on some entries means both stored and deflated data pass through the
// same lookup.
TEST(BackslashLibrary, ListsItsModulesAndFindsTheirPicturesAndScripts) {
  ScopedWorkDir dir;
  ZipBuilder zip;
  zip.Add("Displays\\").externalAttributes = 0x10;
  zip.Add("Displays\\WH1602\\WH1602.bmp", "BM picture of the first one");
  zip.Add("Displays\\WH1602\\Data.ini", "on script");
  zip.Add("Displays\\WH1602\\Cls.ini", "clear script", 8);
  zip.Add("Displays\\WH2004\\WH2004.bmp", "BM picture of the second one", 8);
  dir.Write("data.zip", zip.Build());

  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  modules.BuildCatalogue(catalogue);
  // The directory entry must not show up as a module: one category, two buttons, and WH2004
  // second.
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue[0].Caption, "Displays");
  ASSERT_EQ(catalogue[0].Buttons.size(), 2u);
  EXPECT_EQ(catalogue[0].Buttons[1].Caption, "WH2004");

  // SelectModule returns the picture and also fixes the module LoadTestScript reads from. After
  // the second call, the scripts come from WH1602.
  EXPECT_EQ(modules.SelectModule("Displays", "WH2004"), B("BM picture of the second one"));
  EXPECT_EQ(modules.SelectModule("Displays", "WH1602"), B("BM picture of the first one"));
  EXPECT_EQ(modules.LoadTestScript(library::ScriptKind::OnScript), B("on script"));
  EXPECT_EQ(modules.LoadTestScript(library::ScriptKind::ClearScript), B("clear script"));
  // Returns the picture of the catalogue's first button, WH1602.
  EXPECT_EQ(modules.FirstModulePicture(catalogue), B("BM picture of the first one"));
}

}  // namespace

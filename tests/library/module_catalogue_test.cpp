// BuildCatalogue: grouping of consecutive picture entries into categories and module buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "library/module_library.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace {

using archive::test::ZipBuilder;
using test_support::ScopedWorkDir;

// "A[M1,M2] B[M3]": categories in order, their buttons in brackets.
std::string Describe(const library::ModuleCatalogue& catalogue) {
  // Categories are joined by single spaces and buttons by commas, so an empty catalogue describes
  // as the empty string the last two cases expect. For example, A with M1,M2 and B with M3 gives
  // "A[M1,M2] B[M3]".
  std::string text;
  for (const library::ModuleCategory& category : catalogue) {
    if (!text.empty()) text += ' ';
    text += category.Caption + '[';
    for (size_t i = 0; i < category.Buttons.size(); ++i) {
      if (i != 0) text += ',';
      text += category.Buttons[i].Caption;
    }
    text += ']';
  }
  return text;
}

// One row of the table: the archive's entry names, the Describe text expected from BuildCatalogue,
// and the FirstModulePath expected afterwards, which ends in a backslash.
struct CatalogueCase {
  const char* name;
  std::vector<std::string> entries;  // stored names, in directory order
  std::string catalogue;
  std::string firstModulePath;
};

// Lets gtest print a failing case by its name instead of a dump of the struct's bytes.
void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }

class BuildCatalogueTest : public testing::TestWithParam<CatalogueCase> {};

TEST_P(BuildCatalogueTest, GroupsConsecutivePictureEntries) {
  const CatalogueCase& c = GetParam();
  ScopedWorkDir dir;
  ZipBuilder zip;
  // Every entry gets the same contents, so only the names and their order decide what is listed.
  for (const std::string& entry : c.entries) zip.Add(entry, "BM picture or script");
  dir.Write("data.zip", zip.Build());

  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  // Called without an archive name. The checks below expect it to have read data.zip, the name the
  // test wrote the archive under.
  modules.BuildCatalogue(catalogue);

  EXPECT_EQ(Describe(catalogue), c.catalogue);
  EXPECT_EQ(modules.FirstModulePath(), c.firstModulePath);
  for (const library::ModuleCategory& category : catalogue) {
    // Every category is expected to carry the same colour value, whatever its entries.
    EXPECT_EQ(category.Color, 0xF0CAA6u) << category.Caption;
  }
  // After building, the archive is closed again but keeps the name it was opened under.
  EXPECT_FALSE(archiver.IsOpen());
  EXPECT_EQ(archiver.FileName, "data.zip");
}

// Each instance is named after its case's name field, so those names must stay valid, distinct
// test identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildCatalogueTest,
    testing::Values(
        CatalogueCase{"FurtherPicturesInAModuleFolderChangeNothing",
                      {"A/M1/M1.bmp", "A/M1/Photo.bmp", "A/M2/M2.bmp", "B/M3/M3.bmp"},
                      "A[M1,M2] B[M3]", "A\\M1\\"},
        CatalogueCase{"ACategoryThatComesBackFormsASecondGroup",
                      {"A/M1/M1.bmp", "B/M2/M2.bmp", "A/M3/M3.bmp"}, "A[M1] B[M2] A[M3]", "A\\M1\\"},
        CatalogueCase{"AModuleThatComesBackGetsASecondButton",
                      {"A/M1/M1.bmp", "A/M2/M2.bmp", "A/M1/Side.bmp"}, "A[M1,M2,M1]", "A\\M1\\"},
        CatalogueCase{"TheSameModuleNameInTheNextCategoryGetsItsOwnButton",
                      {"A/X/X.bmp", "B/X/X.bmp"}, "A[X] B[X]", "A\\X\\"},
        CatalogueCase{"NamesDifferingOnlyInCaseAreDifferentGroups",
                      {"A/M1/M1.bmp", "a/M2/M2.bmp", "a/m2/m2.bmp"}, "A[M1] a[M2,m2]", "A\\M1\\"},
        CatalogueCase{"EntriesThatAreNotPicturesAreNotListedAndDoNotSplitGroups",
                      {"A/M1/M1.bmp", "A/M1/Data.ini", "A/M2/Data.ini", "A/M2/M2.BMP", "notes.txt"},
                      "A[M1,M2]", "A\\M1\\"},
        CatalogueCase{"PicturesOutsideTheTwoLevelLayoutAreLeftOut",
                      {"root.bmp", "A/category.bmp", "A/M1/deeper/D.bmp", "B/M2/M2.bmp", "C/level.bmp"},
                      "B[M2]", "B\\M2\\"},
        CatalogueCase{"OemNamesArriveInTheWindowsCodePage",
                      // "Синий" stored in CP866, presented in CP1251
                      {"\x91\xA8\xAD\xA8\xA9/16x2/16x2.bmp"}, "\xD1\xE8\xED\xE8\xE9[16x2]",
                      "\xD1\xE8\xED\xE8\xE9\\16x2\\"},
        CatalogueCase{"AnArchiveWithoutPicturesGivesAnEmptyList", {"A/M1/Data.ini", "readme.txt"}, "", ""},
        CatalogueCase{"AnArchiveWithoutEntriesGivesAnEmptyList", {}, "", ""}),
    [](const testing::TestParamInfo<CatalogueCase>& info) { return std::string(info.param.name); });

// With no data.zip in the working folder, the reader's ArchiveError escapes BuildCatalogue with
// native code 12 and the file's name in its message. The catalogue and first module path stay
// empty.
TEST(BuildCatalogue, AMissingArchiveRaisesTheReadersErrorAndAddsNothing) {
  ScopedWorkDir dir;
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  try {
    modules.BuildCatalogue(catalogue);
    FAIL() << "no error";
  } catch (const archive::ArchiveError& e) {
    EXPECT_EQ(e.NativeError(), 12);
    EXPECT_NE(std::string(e.what()).find("File \"data.zip\" not found"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(catalogue.empty());
  EXPECT_EQ(modules.FirstModulePath(), "");
}

// The second argument names the archive to read in place of data.zip. No data.zip exists here, so
// the listing can only come from other.zip.
TEST(BuildCatalogue, ReadsTheArchiveItIsGiven) {
  ScopedWorkDir dir;
  ZipBuilder zip;
  zip.Add("Other/M/M.bmp", "BM");
  dir.Write("other.zip", zip.Build());
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  modules.BuildCatalogue(catalogue, "other.zip");
  EXPECT_EQ(Describe(catalogue), "Other[M]");
}

}  // namespace

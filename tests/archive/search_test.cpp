// Entry search: masks over a crafted directory, the folder filter, attributes and the item's fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "tests/archive/support/zip_builder.h"

namespace archive {
namespace {

using test::Bytes;
using test::ZipBuilder;

// Builds the archive bytes and hands them to a new reader as a MemorySource. The unique_ptr moves
// the source into the reader. The builder is taken by non-const reference because Build() resets
// and refills its layout. Whatever OpenSource reports is not checked here.
std::unique_ptr<ArchiveReader> OpenBuilt(ZipBuilder& zip) {
  auto reader = std::make_unique<ArchiveReader>();
  reader->OpenSource(std::make_unique<MemorySource>(zip.Build()));
  return reader;
}

// Stored names, in directory order, of every entry the search returns.
std::vector<std::string> Walk(ArchiveReader& reader, const std::string& mask, int32_t attributes) {
  std::vector<std::string> found;
  ArchiveItem item;
  // FindFirstEntry starts a search and fills item. Each FindNextEntry continues from the state
  // carried inside item, so the loop ends at the first false. Joining StoredPath and FileName
  // gives back the full name, with backslash separators as the expected lists show.
  for (bool more = reader.FindFirstEntry(mask, item, attributes); more; more = reader.FindNextEntry(item))
    found.push_back(item.StoredPath + item.FileName);
  return found;
}

// The two folder entries come first, and "Category/Other/" gets no folder entry of its own.
// "category/module/DATA.INI" differs from an earlier entry only in case. "picture.bmp.txt" must
// not match "*.bmp". "docs.old/README" puts a dot in a folder name rather than in the file name.
ZipBuilder LibraryLike() {
  ZipBuilder zip;
  zip.Folder("Category/");
  zip.Folder("Category/Module/");
  zip.Add("Category/Module/Module.bmp", "BM");
  zip.Add("Category/Module/Data.ini", "1");
  zip.Add("Category/Other/Data.ini", "2");
  zip.Add("PICTURE.BMP", "BM");
  zip.Add("picture.bmp.txt", "x");
  zip.Add("Data.ini", "root");
  zip.Add("category/module/DATA.INI", "3");
  zip.Add("docs.old/README", "r");
  zip.Add("readme.txt", "t");
  return zip;
}

// Fields: what labels the failure message, recurse is copied into Options.Recurse, and expected
// lists the full names in directory order with backslashes.
struct WalkCase {
  const char* what;
  const char* mask;
  bool recurse;
  std::vector<std::string> expected;
};

class SearchWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(SearchWalk, ReturnsTheMatchingEntriesInDirectoryOrder) {
  const WalkCase& c = GetParam();
  ZipBuilder zip = LibraryLike();
  auto reader = OpenBuilt(zip);
  reader->Options.Recurse = c.recurse;
  // In the attribute test, 0x28BF lets all six entries through, so here only the mask and Recurse
  // decide the result.
  EXPECT_EQ(Walk(*reader, c.mask, 0x28BF), c.expected) << c.what;
}

// Recursing, "*.bmp" finds PICTURE.BMP but not picture.bmp.txt. Dropping "A:" leaves a leading
// "\", which no stored name has, so nothing matches. "C:Data.ini" loses only "C:". "*." matches
// names without an extension: both folder entries, whose trailing slash is gone, and README, whose
// folder's dot does not count. A folder mask such as "Category\Module" matches the folder entry
// itself.
INSTANTIATE_TEST_SUITE_P(
    Masks, SearchWalk,
    ::testing::Values(
        WalkCase{"pictures of every folder", "*.bmp", true,
                 {"Category\\Module\\Module.bmp", "PICTURE.BMP"}},
        WalkCase{"a bare name finds every folder's file while recursing", "Data.ini", true,
                 {"Category\\Module\\Data.ini", "Category\\Other\\Data.ini", "Data.ini", "category\\module\\DATA.INI"}},
        WalkCase{"a bare name finds only the root's file without recursing", "Data.ini", false, {"Data.ini"}},
        WalkCase{"the folder and the name ignore case", "Category\\Module\\Data.ini", false,
                 {"Category\\Module\\Data.ini", "category\\module\\DATA.INI"}},
        WalkCase{"forward slashes work as well", "CATEGORY/MODULE/data.INI", false,
                 {"Category\\Module\\Data.ini", "category\\module\\DATA.INI"}},
        WalkCase{"a folder's pictures", "Category\\Module\\*.bmp", false, {"Category\\Module\\Module.bmp"}},
        WalkCase{"only root pictures without recursing", "*.bmp", false, {"PICTURE.BMP"}},
        WalkCase{"a drive is dropped, leaving a leading slash", "A:\\Category\\Module\\Module.bmp", true, {}},
        WalkCase{"a UNC prefix is dropped", "\\\\server\\share\\*.ini", true,
                 {}},  // "/*.ini" needs a leading "/" in the stored name
        WalkCase{"a drive without a separator after it", "C:Data.ini", false, {"Data.ini"}},
        WalkCase{"no extension, across a dotted folder", "*.", true, {"Category", "Category\\Module", "docs.old\\README"}},
        WalkCase{"an empty mask finds nothing", "", true, {}},
        WalkCase{"folders are entries too", "Category\\Module", false, {"Category\\Module"}}));

// The listed attribute values are the usual DOS bits, matching the file names. Plain (0x20) and
// read-only (0x01) entries pass even with a filter of 0. A filter of 16 also admits the 0x10
// folder entry, which comes back without its trailing slash. Hidden, system and label entries need
// 0x28BF.
TEST(Search, AttributeFilterAdmitsOnlyTheSpecialAttributesAsked) {
  ZipBuilder zip;
  zip.Add("plain.bmp").externalAttributes = 0x20;
  zip.Add("hidden.bmp").externalAttributes = 0x22;
  zip.Add("system.bmp").externalAttributes = 0x24;
  zip.Add("folder.bmp/").externalAttributes = 0x10;
  zip.Add("readonly.bmp").externalAttributes = 0x01;
  zip.Add("label.bmp").externalAttributes = 0x08;
  auto reader = OpenBuilt(zip);
  EXPECT_EQ(Walk(*reader, "*.bmp", 16),
            (std::vector<std::string>{"plain.bmp", "folder.bmp", "readonly.bmp"}));
  EXPECT_EQ(Walk(*reader, "*.bmp", 0x28BF).size(), 6u);
  EXPECT_EQ(Walk(*reader, "*.bmp", 0), (std::vector<std::string>{"plain.bmp", "readonly.bmp"}));
}

TEST(Search, FillsTheItemFromTheDirectoryEntry) {
  ZipBuilder zip;
  auto& e = zip.Add("Cat/Mod/Mod.bmp", std::string(1000, 'a'), 8);
  // Flag bit 0 is what makes item.Encrypted true. The rawData below replaces the builder's own
  // data, so the stored size becomes 250 while the CRC is still taken from the 1000 bytes of
  // content.
  e.flags = 0x0001;
  e.rawData = Bytes(250, 0);  // 250 compressed bytes for 1000
  e.modDate = 0x1234;
  e.modTime = 0x5678;
  e.externalAttributes = 0x21;
  e.comment = "note";
  // The declared compressed size of 6 exceeds the 3 content bytes. The rate for this entry is
  // expected to be 0.0, not negative.
  zip.Add("grew.txt", "abc", 0).compressedSize = 6;
  zip.Add("empty.txt", "");
  auto reader = OpenBuilt(zip);

  ArchiveItem item;
  ASSERT_TRUE(reader->FindFirstEntry("Cat\\Mod\\Mod.bmp", item, 0x28BF));
  EXPECT_EQ(item.FileName, "Mod.bmp");
  // The folder part keeps its trailing backslash, so StoredPath + FileName gives back the full
  // name.
  EXPECT_EQ(item.StoredPath, "Cat\\Mod\\");
  EXPECT_EQ(item.CompressedSize, 250);
  EXPECT_EQ(item.UncompressedSize, 1000);
  // 75.0 is 100 minus 250 × 100 / 1000, the share of the size saved.
  EXPECT_DOUBLE_EQ(item.CompressionRate, 75.0);
  EXPECT_TRUE(item.Encrypted);
  EXPECT_EQ(item.LastModFileDate, 0x1234);
  EXPECT_EQ(item.LastModFileTime, 0x5678);
  EXPECT_EQ(item.CRC, test::Crc32(test::ToBytes(std::string(1000, 'a'))));
  EXPECT_EQ(item.ExternalFileAttributes, 0x21u);
  EXPECT_EQ(item.Comment, "note");
  // Index is the entry's position in the directory. This entry is the first, so its Index is 0.
  EXPECT_EQ(item.SearchState.Index, 0);

  ASSERT_TRUE(reader->FindFirstEntry("grew.txt", item, 0x28BF));
  EXPECT_EQ(item.CompressionRate, 0.0);
  EXPECT_FALSE(item.Encrypted);
  ASSERT_TRUE(reader->FindFirstEntry("empty.txt", item, 0x28BF));
  // Both sizes are zero here, and the expected rate is 100.0.
  EXPECT_EQ(item.CompressionRate, 100.0);
}

// When both 32-bit sizes are 0xFFFFFFFF, the values come from the Zip64 extra record. The first
// value gives the uncompressed size and the second gives the compressed size.
TEST(Search, UsesZip64SizesWhereTheMarkersStand) {
  ZipBuilder zip;
  auto& e = zip.Add("big.bin", "xy");
  e.uncompressedSize = 0xFFFFFFFF;
  e.compressedSize = 0xFFFFFFFF;
  e.centralExtra = test::Zip64Extra({0x123456789ull, 0x100000000ull});
  auto reader = OpenBuilt(zip);
  ArchiveItem item;
  ASSERT_TRUE(reader->FindFirstEntry("*", item, 0x28BF));
  EXPECT_EQ(item.UncompressedSize, 0x123456789ll);
  EXPECT_EQ(item.CompressedSize, 0x100000000ll);
}

TEST(Search, FindNextAfterTheLastMatchStaysFalseAndKeepsTheItem) {
  ZipBuilder zip;
  zip.Add("a.bmp");
  zip.Add("b.txt");
  zip.Add("c.bmp");
  zip.Add("d.txt");
  auto reader = OpenBuilt(zip);
  ArchiveItem item;
  ASSERT_TRUE(reader->FindFirstEntry("*.bmp", item, 0x28BF));
  ASSERT_TRUE(reader->FindNextEntry(item));
  EXPECT_EQ(item.FileName, "c.bmp");
  // c.bmp is the third entry, so its Index is 2.
  EXPECT_EQ(item.SearchState.Index, 2);
  EXPECT_FALSE(reader->FindNextEntry(item));
  // The failing call still moves Index past d.txt, to 3, yet the item keeps the last match's
  // fields. Each further failing call adds one more, reaching 5 after two.
  EXPECT_EQ(item.SearchState.Index, 3);
  EXPECT_EQ(item.FileName, "c.bmp");
  EXPECT_FALSE(reader->FindNextEntry(item));
  EXPECT_FALSE(reader->FindNextEntry(item));
  EXPECT_EQ(item.SearchState.Index, 5);
}

// The search state lives in each item, not in the reader. Two searches over the same reader can
// therefore take turns without disturbing each other.
TEST(Search, InterleavedSearchesKeepTheirOwnState) {
  ZipBuilder zip;
  zip.Add("a.bmp");
  zip.Add("b.ini");
  zip.Add("c.bmp");
  zip.Add("d.ini");
  auto reader = OpenBuilt(zip);
  ArchiveItem pictures, scripts;
  ASSERT_TRUE(reader->FindFirstEntry("*.bmp", pictures, 0x28BF));
  ASSERT_TRUE(reader->FindFirstEntry("*.ini", scripts, 0x28BF));
  ASSERT_TRUE(reader->FindNextEntry(pictures));
  ASSERT_TRUE(reader->FindNextEntry(scripts));
  EXPECT_EQ(pictures.FileName, "c.bmp");
  EXPECT_EQ(scripts.FileName, "d.ini");
}

TEST(Search, MaskOfMoreThan260CharactersIsRefusedAndNotWrittenPastTheBuffer) {
  ZipBuilder zip;
  const std::string exact = std::string(256, 'a') + ".bmp";  // 260 characters: fits
  zip.Add(exact);
  auto reader = OpenBuilt(zip);
  ArchiveItem item;
  EXPECT_TRUE(reader->FindFirstEntry(exact, item, 0x28BF));
  // Adding one more character gives a 261-character mask, which is refused with false rather than
  // an exception.
  EXPECT_FALSE(reader->FindFirstEntry("a" + exact, item, 0x28BF));
  EXPECT_FALSE(reader->FindFirstEntry(std::string(5000, '*'), item, 0x28BF));
  // After a refused FindFirstEntry, continuing the same item also returns false.
  EXPECT_FALSE(reader->FindNextEntry(item));
  // The drive is removed first, so a 262-character mask with a drive fits again.
  EXPECT_TRUE(reader->FindFirstEntry("C:" + exact, item, 0x28BF));
}

// In the default mode the mask loses "C:", so it matches neither stored name. In
// spFullPathWithDrive the drive stays, so the mask matches "C:/x.ini" but not the root "x.ini".
TEST(Search, DriveStaysWithFullPathWithDrive) {
  ZipBuilder zip;
  zip.Add("C:/x.ini");
  zip.Add("x.ini");
  auto reader = OpenBuilt(zip);
  reader->Options.Recurse = false;
  EXPECT_EQ(Walk(*reader, "C:\\x.ini", 0x28BF), std::vector<std::string>{});  // "/x.ini" is left
  reader->Options.StorePath = StorePathMode::spFullPathWithDrive;
  EXPECT_EQ(Walk(*reader, "C:\\x.ini", 0x28BF), std::vector<std::string>{"C:\\x.ini"});
}

// Stored names that are empty or consist of a single separator still come back from "*", giving 4
// entries. They are skipped by "*.bmp".
TEST(Search, OddStoredNamesDoNotFail) {
  ZipBuilder zip;
  zip.Add("");
  zip.Add("/");
  zip.Add("\\");
  zip.Add("x.bmp");
  auto reader = OpenBuilt(zip);
  EXPECT_EQ(Walk(*reader, "*.bmp", 0x28BF), std::vector<std::string>{"x.bmp"});
  EXPECT_EQ(Walk(*reader, "*", 0x28BF).size(), 4u);
}

// Some Windows tools store "\\" as the separator: such a library must be searched and extracted
// with either separator in the mask, exactly like one stored with "/".
TEST(Search, BackslashAndSlashAreTheSameSeparatorInMasksAndStoredNames) {
  ZipBuilder zip;
  // In C++ source "\\" is one backslash, so these names are stored with backslash separators.
  zip.Add("Cat\\Mod\\").externalAttributes = 0x10;
  zip.Add("Cat\\Mod\\Mod.bmp", "BM picture");
  zip.Add("Cat\\Mod\\Data.ini", "script");
  zip.Add("Cat\\Other\\Data.ini", "other script");
  zip.Add("Mixed/Sub\\File.txt", "mixed");
  auto reader = OpenBuilt(zip);
  const struct {
    const char* mask;
    bool recurse;
    std::vector<std::string> expected;
  } cases[] = {
      {"Cat\\Mod\\Mod.bmp", false, {"Cat\\Mod\\Mod.bmp"}},
      {"cat/mod/DATA.INI", false, {"Cat\\Mod\\Data.ini"}},
      {"Cat\\Mod\\*.bmp", false, {"Cat\\Mod\\Mod.bmp"}},
      {"Cat/*/Data.ini", true, {"Cat\\Mod\\Data.ini", "Cat\\Other\\Data.ini"}},
      {"mixed\\sub/file.txt", false, {"Mixed\\Sub\\File.txt"}},
      {"Cat\\Mod", false, {"Cat\\Mod"}},
      {"*.bmp", true, {"Cat\\Mod\\Mod.bmp"}},
      {"Data.ini", false, {}},
  };
  for (const auto& c : cases) {
    reader->Options.Recurse = c.recurse;
    EXPECT_EQ(Walk(*reader, c.mask, 0x28BF), c.expected) << c.mask;
  }
  reader->Options.Recurse = true;
  // ExtractByName resolves the name like the masks above. Both spellings, with either separator or
  // case, must therefore yield the same content.
  for (const char* name : {"Cat\\Mod\\Mod.bmp", "cat/mod/mod.bmp"}) {
    MemorySink sink;
    reader->ExtractByName(name, sink);
    EXPECT_EQ(sink.Data(), test::ToBytes("BM picture")) << name;
  }
}

// A reader with no archive opened throws ArchiveError rather than returning false. The test checks
// the native error code the exception carries.
TEST(Search, RaisesNotOpenWhenTheArchiveIsClosed) {
  ArchiveReader reader;
  ArchiveItem item;
  try {
    (void)reader.FindFirstEntry("*", item, 0x28BF);
    FAIL() << "no error";
  } catch (const ArchiveError& e) {
    EXPECT_EQ(e.NativeError(), 13);
  }
}

}  // namespace
}  // namespace archive

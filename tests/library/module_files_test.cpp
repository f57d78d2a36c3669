// SelectModule, LoadTestScript, FirstModulePicture and the picture checks.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/runtime_errors.h"
#include "library/module_library.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace {

using archive::test::ZipBuilder;
using test_support::ScopedWorkDir;
using Bytes = std::vector<uint8_t>;

// Turns text into the byte vector the library returns, keeping every byte including zeros, so
// results compare with ==.
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Picture and script contents of the crafted library; each distinct so a wrong entry shows.
const std::string kM1Picture = "BM" + std::string(30, '1');
const std::string kM2Picture = "BM" + std::string(200, '2');  // deflated in the archive
// The length is given explicitly because the literal holds a zero byte, where building a
// std::string from the bare literal would stop.
const std::string kM1Data = std::string("1\r\n2\n\0\xFF tail", 13);  // bytes as stored, zero byte and all
const std::string kM1Cls = "M1 clear";
const std::string kM2Data = "M2 on";
const std::string kM2Cls = "M2 clear";

Bytes LibraryArchive() {
  ZipBuilder zip;
  zip.Add("A/M1/M1.bmp", kM1Picture);
  zip.Add("A/M1/Data.ini", kM1Data);
  zip.Add("A/M1/Cls.ini", kM1Cls);
  // The third argument 8 is the zip deflate method, so this picture and the next script must be
  // inflated on extraction rather than copied as stored.
  zip.Add("A/M2/M2.bmp", kM2Picture, 8);
  zip.Add("A/M2/Data.ini", kM2Data, 8);
  zip.Add("A/M2/Cls.ini", kM2Cls);
  // The folder's only picture is not named after the folder, so selecting PhotoOnly cannot find
  // PhotoOnly.bmp.
  zip.Add("A/PhotoOnly/Photo.bmp", "BM" + std::string(20, 'p'));
  zip.Add("B/NotBM/NotBM.bmp", "MB" + std::string(20, 'x'));
  zip.Add("B/Short/Short.bmp", "BM" + std::string(11, 's'));  // 13 bytes: one short of a header
  zip.Add("B/Header/Header.bmp", "BM" + std::string(12, 'h'));  // exactly the 14-byte header
  // A zero-byte picture passes the checks, unlike the 13-byte one above.
  zip.Add("B/Empty/Empty.bmp", "");
  return zip.Build();
}

// Each test gets data.zip in a fresh working folder. modules_ is declared after archiver_, so the
// reader it is built on already exists when it is constructed.
class ModuleFilesTest : public testing::Test {
 protected:
  void SetUp() override { dir_.Write("data.zip", LibraryArchive()); }

  ScopedWorkDir dir_;
  archive::ArchiveReader archiver_;
  library::ModuleLibrary modules_{archiver_};
};

// How a call ended: kNotFound is an ArchiveError with native code 15, and the other two are the
// library's bitmap error and the stream read error.
enum class Failure { kNone, kNotFound, kInvalidBitmap, kStreamRead };

struct SelectCase {
  const char* category;
  const char* module;
  std::optional<std::string> picture;  // expected bytes when it succeeds
  Failure failure;
};

TEST_F(ModuleFilesTest, SelectModuleSetsThePathFirstThenExtractsAndChecksThePicture) {
  const SelectCase cases[] = {
      {"A", "M1", kM1Picture, Failure::kNone},
      {"A", "PhotoOnly", std::nullopt, Failure::kNotFound},
      {"A", "M2", kM2Picture, Failure::kNone},
      {"B", "NotBM", std::nullopt, Failure::kInvalidBitmap},
      {"B", "Short", std::nullopt, Failure::kStreamRead},
      {"B", "Header", "BM" + std::string(12, 'h'), Failure::kNone},
      {"B", "Empty", "", Failure::kNone},
      {"B", "Missing", std::nullopt, Failure::kNotFound},
      {"a", "m1", kM1Picture, Failure::kNone},  // the reader finds names regardless of case
  };
  // All cases share one ModuleLibrary, so each case also checks that the previous one, even a
  // failed one, does not change its result.
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(std::string(c.category) + "\\" + c.module);
    Failure failure = Failure::kNone;
    Bytes picture;
    try {
      picture = modules_.SelectModule(c.category, c.module);
    } catch (const archive::ArchiveError& e) {
      // Only code 15 counts as not found. An ArchiveError with any other code leaves kNone, which
      // mismatches the case unless it expected success.
      failure = e.NativeError() == 15 ? Failure::kNotFound : Failure::kNone;
      EXPECT_NE(std::string(e.what()).find(std::string(c.category) + "\\" + c.module + "\\" + c.module + ".bmp"),
                std::string::npos)
          << e.what();
      EXPECT_EQ(std::string(e.what()), "Archiver: File \"" + std::string(c.category) + "\\" + c.module + "\\" +
                                           c.module + ".bmp\" not found - Native error: 00015");
    } catch (const library::InvalidBitmap& e) {
      failure = Failure::kInvalidBitmap;
      EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    } catch (const archive::StreamReadError& e) {
      failure = Failure::kStreamRead;
      EXPECT_STREQ(e.what(), "Stream read error");
    }
    EXPECT_EQ(failure, c.failure);
    if (c.picture) {
      EXPECT_EQ(picture, B(*c.picture));
    }
    EXPECT_EQ(modules_.ModulePath(), std::string(c.category) + "\\" + c.module + "\\");
    EXPECT_EQ(archiver_.FileName, "data.zip");
  }
}

TEST_F(ModuleFilesTest, LoadTestScriptReturnsTheCurrentModulesScriptByteForByte) {
  struct Case {
    const char* module;
    library::ScriptKind kind;
    std::string script;
  };
  const Case cases[] = {
      {"M1", library::ScriptKind::OnScript, kM1Data},
      {"M1", library::ScriptKind::ClearScript, kM1Cls},
      {"M2", library::ScriptKind::OnScript, kM2Data},
      {"M2", library::ScriptKind::ClearScript, kM2Cls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    (void)modules_.SelectModule("A", c.module);
    EXPECT_EQ(modules_.LoadTestScript(c.kind), B(c.script));
    EXPECT_FALSE(archiver_.IsOpen());
  }
}

TEST_F(ModuleFilesTest, LoadTestScriptOfAModuleWhosePictureFailedStillReadsThatModule) {
  // The picture check fails after the path is already B\NotBM\, so the script read below still
  // looks in that module.
  EXPECT_THROW((void)modules_.SelectModule("B", "NotBM"), library::InvalidBitmap);
  try {
    (void)modules_.LoadTestScript(library::ScriptKind::ClearScript);
    FAIL() << "no error";
  } catch (const archive::ArchiveError& e) {
    // NotBM has no Cls.ini, so the read fails with code 15 and names the full path it searched.
    EXPECT_EQ(e.NativeError(), 15);
    EXPECT_NE(std::string(e.what()).find("B\\NotBM\\Cls.ini"), std::string::npos) << e.what();
  }
  // The failure left the archive open; the next operation opens it afresh.
  (void)modules_.SelectModule("A", "M2");
  // M2's Data.ini is deflated, so this also checks that a read after the failure still inflates
  // correctly.
  EXPECT_EQ(modules_.LoadTestScript(library::ScriptKind::OnScript), B(kM2Data));
}

TEST_F(ModuleFilesTest, SetModulePathNamesTheModuleWithoutReadingTheArchive) {
  // Only the path is set here, with nothing opened or checked. A later script read still finds the
  // files.
  modules_.SetModulePath("A", "M2");
  EXPECT_EQ(modules_.ModulePath(), "A\\M2\\");
  EXPECT_FALSE(archiver_.IsOpen());
  EXPECT_EQ(modules_.LoadTestScript(library::ScriptKind::ClearScript), B(kM2Cls));
}

TEST_F(ModuleFilesTest, FirstModulePictureIsTheFirstModulesWhateverModuleIsCurrent) {
  library::ModuleCatalogue catalogue;
  modules_.BuildCatalogue(catalogue);
  (void)modules_.SelectModule("A", "M2");
  // The picture comes from the catalogue's first button, A\M1, not from the current A\M2, and
  // reading it does not change the current path.
  EXPECT_EQ(modules_.FirstModulePicture(catalogue), B(kM1Picture));
  EXPECT_EQ(modules_.ModulePath(), "A\\M2\\");
}

// Loose/cover.bmp is only one folder deep, so the catalogue leaves it out and its first button is
// Cat\Mod.
TEST(FirstModulePicture, SkipsAPictureOutsideTheLayoutThatComesFirst) {
  ScopedWorkDir dir;
  ZipBuilder zip;
  zip.Add("Loose/cover.bmp", "BM" + std::string(20, 'c'));
  zip.Add("Cat/Mod/Mod.bmp", kM1Picture);
  dir.Write("data.zip", zip.Build());
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  library::ModuleCatalogue catalogue;
  modules.BuildCatalogue(catalogue);
  EXPECT_EQ(modules.FirstModulePicture(catalogue), B(kM1Picture));
}

TEST(ModuleLibraryArchiveName, PicturesAndScriptsComeFromTheNamedArchiveWithNoDataZipAround) {
  ScopedWorkDir dir;
  dir.Write("other.zip", LibraryArchive());
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  // SetArchiveName points picture and script reads at other.zip, while BuildCatalogue takes its
  // archive name as a separate argument.
  modules.SetArchiveName("other.zip");
  library::ModuleCatalogue catalogue;
  modules.BuildCatalogue(catalogue, "other.zip");
  EXPECT_EQ(modules.SelectModule("A", "M2"), B(kM2Picture));
  EXPECT_EQ(modules.LoadTestScript(library::ScriptKind::OnScript), B(kM2Data));
  EXPECT_EQ(modules.FirstModulePicture(catalogue), B(kM1Picture));
}

// With no first button to read, the index 0 shows in the runtime_error's text.
TEST_F(ModuleFilesTest, FirstModulePictureOfAnEmptyCatalogueRaisesListIndexOutOfBounds) {
  const library::ModuleCatalogue empty;
  try {
    (void)modules_.FirstModulePicture(empty);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (0)");
  }
}

// The length is checked before the signature: the 1- and 13-byte inputs fail as stream reads even
// without BM. From 14 bytes on, only an exact upper-case BM passes, and an empty input passes too.
TEST(CheckBitmap, RejectsShortAndForeignPicturesAndAcceptsEmptyOnes) {
  struct Case {
    const char* name;
    std::string bytes;
    Failure failure;
  };
  const Case cases[] = {
      {"empty", "", Failure::kNone},
      {"one byte", "B", Failure::kStreamRead},
      {"13 bytes starting BM", "BM" + std::string(11, '\0'), Failure::kStreamRead},
      {"13 bytes not starting BM", std::string(13, 'x'), Failure::kStreamRead},
      {"14 bytes starting BM", "BM" + std::string(12, '\0'), Failure::kNone},
      {"14 bytes starting MB", "MB" + std::string(12, '\0'), Failure::kInvalidBitmap},
      {"lower-case bm", "bm" + std::string(40, '\0'), Failure::kInvalidBitmap},
      {"PNG signature", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'), Failure::kInvalidBitmap},
  };
  for (const Case& c : cases) {
    Failure failure = Failure::kNone;
    try {
      library::CheckBitmap(B(c.bytes));
    } catch (const library::InvalidBitmap&) {
      failure = Failure::kInvalidBitmap;
    } catch (const archive::StreamReadError&) {
      failure = Failure::kStreamRead;
    }
    EXPECT_EQ(failure, c.failure) << c.name;
  }
}

}  // namespace

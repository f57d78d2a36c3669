// Archives as other tools write them (data/wild_*.zip, made by data/make_wild_fixtures.sh; the
// README says where each comes from): every case gives the right bytes or a clear error, and none
// asks for a password, since none of their entries is encrypted.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "tests/archive/support/zip_builder.h"

namespace archive {
namespace {

struct WildCase {
  const char* file;
  int32_t entries;            // in the directory as read
  const char* name;           // extracted by name
  const char* content;        // expected bytes, or nullptr when the entry fails
  int32_t native = 0;         // the error it fails with
};

class WildFixture : public ::testing::TestWithParam<WildCase> {};

TEST_P(WildFixture, GivesTheRightBytesOrAClearError) {
  const WildCase& c = GetParam();
  ArchiveReader reader;
  int asked = 0;
  reader.OnPassword = [&asked](const std::string&, std::string&) {
    ++asked;
    return false;
  };
  reader.FileName = std::string(LCDTEST_TEST_DATA_DIR) + "/" + c.file;
  reader.Open(0);
  EXPECT_EQ(reader.Directory()->Count(), c.entries);
  MemorySink sink;
  std::optional<int32_t> native;
  try {
    reader.ExtractByName(c.name, sink);
  } catch (const ArchiveError& e) {
    native = e.NativeError();
  }
  if (c.content != nullptr) {
    EXPECT_FALSE(native) << "native " << native.value_or(0);
    EXPECT_EQ(sink.Data(), test::ToBytes(c.content));
  } else {
    EXPECT_EQ(native, c.native);
  }
  EXPECT_EQ(asked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, WildFixture,
    ::testing::Values(
        WildCase{"wild_python_methods.zip", 3, "stored.txt", "stored by zipfile\r\n"},
        WildCase{"wild_python_methods.zip", 3, "lzma.txt", nullptr, 8},
        WildCase{"wild_python_methods.zip", 3, "bzip2.txt", nullptr, 8},
        WildCase{"wild_7z_lzma.zip", 2, "seven.txt", nullptr, 8},
        WildCase{"wild_7z_lzma.zip", 2, "a.txt", "alpha\r\n"},
        WildCase{"wild_python_backslash.zip", 3, "Cat/Mod/Mod.bmp", "BM picture behind backslashes"},
        WildCase{"wild_python_backslash.zip", 3, "cat\\mod\\DATA.INI", "script behind backslashes\r\n"},
        WildCase{"wild_python_locator_name.zip", 2, "first.txt", "first entry\r\n"},
        WildCase{"wild_infozip_zip64_stub.zip", 1, "piped.txt", "zip64 behind a stub\r\n"},
        WildCase{"wild_infozip_gap_before_end.zip", 2, "a.txt", "alpha\r\n"},
        WildCase{"wild_infozip_gap_before_end.zip", 2, "b.txt", "beta beta beta beta\r\n"},
        WildCase{"wild_bsdtar.zip", 3, "Cat/Mod/Data.ini", "written by bsdtar\r\n"}),
    [](const ::testing::TestParamInfo<WildCase>& info) {
      std::string name = std::string(info.param.file) + "_" + info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace archive

// Pictures and scripts larger than the library loads are refused with their name, before
// anything is decoded when the archive declares the size.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "library/module_library.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace {

using archive::test::ZipBuilder;
using archive::test::ZipEntry;

// A set loadedSize means the load must succeed with exactly that many bytes. An empty one means
// EntryTooLarge must be thrown with exactly message as its text.
struct LimitCase {
  const char* what;
  std::function<void(ZipBuilder&)> add;  // adds the entry under test to A/M/
  bool script;                           // LoadTestScript, else SelectModule
  std::optional<size_t> loadedSize;      // loaded with this size, else refused
  const char* message = "";
};

// gtest calls PrintTo to show a parameter, so a failing case prints its description instead of raw
// bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

// Script cases probe kMaxScriptBytes itself and one byte past it. The declared-size cases write a
// tiny body but set a huge uncompressedSize, so they pass only if the size in the archive's
// records is checked before decoding. Names are added with '/' but appear in messages with '\'.
const LimitCase kCases[] = {
    {"a script of exactly the limit loads",
     [](ZipBuilder& zip) { zip.Add("A/M/Data.ini", std::string(library::kMaxScriptBytes, 'x'), 8); }, true,
     library::kMaxScriptBytes},
    {"a script one byte above the limit is refused",
     [](ZipBuilder& zip) { zip.Add("A/M/Data.ini", std::string(library::kMaxScriptBytes + 1, 'x'), 8); }, true,
     std::nullopt, "The script \"A\\M\\Data.ini\" is too large: more than 1 MiB"},
    {"a script declaring 4 GiB is refused before it is decoded",
     [](ZipBuilder& zip) { zip.Add("A/M/Data.ini", "1\r\n").uncompressedSize = 0xFFFFFFF0; }, true, std::nullopt,
     "The script \"A\\M\\Data.ini\" is too large: more than 1 MiB"},
    {"a picture declaring 4 GiB is refused before it is decoded",
     [](ZipBuilder& zip) { zip.Add("A/M/M.bmp", "BM" + std::string(20, 'p')).uncompressedSize = 0x80000000; },
     false, std::nullopt, "The picture \"A\\M\\M.bmp\" is too large: more than 256 MiB"},
    {"a picture declaring 16 GiB through Zip64 is refused",
     [](ZipBuilder& zip) {
       // A 32-bit size of 0xFFFFFFFF sends the reader to the Zip64 extra field, which declares 16
       // << 30 bytes, 16 GiB.
       ZipEntry& e = zip.Add("A/M/M.bmp", "BM" + std::string(20, 'p'));
       e.uncompressedSize = 0xFFFFFFFF;
       e.centralExtra = archive::test::Zip64Extra({uint64_t{16} << 30});
     },
     false, std::nullopt, "The picture \"A\\M\\M.bmp\" is too large: more than 256 MiB"},
    {"a small picture loads",
     [](ZipBuilder& zip) { zip.Add("A/M/M.bmp", "BM" + std::string(20, 'p')); }, false, 22},
};

class EntryLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(EntryLimits, RefuseWhatIsTooLargeAndNameIt) {
  const LimitCase& c = GetParam();
  ZipBuilder zip;
  c.add(zip);
  test_support::ScopedWorkDir dir;
  dir.Write("data.zip", zip.Build());
  archive::ArchiveReader archiver;
  library::ModuleLibrary modules(archiver);
  std::vector<uint8_t> loaded;
  std::string message;
  try {
    if (c.script) {
      // SetModulePath picks the module whose Data.ini the OnScript load reads; no picture is
      // selected on this branch.
      modules.SetModulePath("A", "M");
      loaded = modules.LoadTestScript(library::ScriptKind::OnScript);
    } else {
      loaded = modules.SelectModule("A", "M");
    }
  } catch (const library::EntryTooLarge& e) {
    message = e.what();
  }
  if (c.loadedSize) {
    EXPECT_EQ(message, "");
    EXPECT_EQ(loaded.size(), *c.loadedSize);
  } else {
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(loaded.empty());
  }
}

// gtest names allow only letters, digits and underscores, so the description keeps only its
// alphanumerics: "a small picture loads" becomes "asmallpictureloads".
INSTANTIATE_TEST_SUITE_P(Library, EntryLimits, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

}  // namespace

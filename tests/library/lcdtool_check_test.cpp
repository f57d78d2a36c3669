// lcdtool check over whole libraries: problems in the window's order whatever the threads, what a
// library can lack, scripts that would run for minutes, hostile bytes, progress on a terminal; and
// two programs on one library.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/lcdtool_run.h"
#include "tests/support/temp_dir.h"

namespace {

using archive::test::ZipBuilder;
using test_support::Lcdtool;
using test_support::ReadTextFile;
using test_support::TempDir;
using test_support::ToolRun;

// LCDTEST_SAMPLE_SOURCES_DIR is given by the build. The sample's scripts are read once, at static
// initialisation, and shared by every test.
const std::filesystem::path kSample = std::filesystem::path(LCDTEST_SAMPLE_SOURCES_DIR) / "modules";
const std::string kPicture = [] {
  // A 1x1 24-bit bitmap.
  std::string b = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
  // Pads with zeros to 58 bytes, the length the header's third byte states.
  b.resize(58, '\0');
  return b;
}();
const std::string kData = ReadTextFile(kSample / "16x2-blue" / "Data.ini");
const std::string kClear = ReadTextFile(kSample / "Cls.ini");
// The sample's set-up, then a text line of the given bytes.
std::string DataWithText(const std::string& text) {
  // Keeps the sample's Data.ini up to the end of the line holding its first "C38", then appends
  // commands and a T line with the given text. If "C38" were missing, both finds would give npos,
  // and npos + 1 wraps to 0, leaving only the appended lines.
  return kData.substr(0, kData.find("\n", kData.find("C38")) + 1) + "C0C\r\nC01\r\nP7D0\r\nd0\r\nT" + text + "\r\n";
}

void AddModule(ZipBuilder& zip, const std::string& folder, const std::string& data, const std::string& clear) {
  // The module name is the folder after its first '/': "Lab/16x2 m1000" gets the picture "Lab/16x2
  // m1000/16x2 m1000.bmp". The picture is added with the builder's default method and the scripts
  // with method 8.
  const std::string module = folder.substr(folder.find('/') + 1);
  zip.Add(folder + "/" + module + ".bmp", kPicture);
  zip.Add(folder + "/Data.ini", data, 8);
  zip.Add(folder + "/Cls.ini", clear, 8);
}

// Every seventh module from i = 3 gets a Cls.ini that writes text. For i = 3, 10, …, 234 that is
// 34 modules, so the summary reads "34 problems in 34 modules" and the status is 3. The expected
// lines run in index order.
TEST(LcdtoolCheckLibrary, ProblemsComeInTheOrderOfTheListWhateverTheThreads) {
  ZipBuilder zip;
  std::string expected;
  int bad = 0;
  for (int i = 0; i < 240; ++i) {
    const std::string name = "Lab/16x2 m" + std::to_string(1000 + i);
    const bool spoilt = i % 7 == 3;
    AddModule(zip, name, kData, spoilt ? DataWithText("left behind") : kClear);
    bad += spoilt;
    if (spoilt) expected += "Lab\\16x2 m" + std::to_string(1000 + i) + ": Cls.ini leaves text on the display after Data.ini\n";
  }
  TempDir dir;
  dir.Write("lib.zip", zip.Build());
  expected += "240 modules checked, " + std::to_string(bad) + " problems in " + std::to_string(bad) + " modules\n";
  // Each thread count, the default included, must give byte-identical output. Standard error is
  // not a terminal here, so it must stay empty.
  for (const char* jobs : {"--jobs 1", "--jobs 3", "--jobs=16", ""}) {
    const ToolRun run = Lcdtool(dir, std::string("check ") + jobs + " lib.zip");
    EXPECT_EQ(run.status, 3) << jobs;
    EXPECT_EQ(run.out, expected) << jobs;
    EXPECT_EQ(run.err, "") << jobs << ": progress is for a terminal only";
  }
}

struct LibraryCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> entries;  // name, content
  int status;
  std::string out;
};

void PrintTo(const LibraryCase& c, std::ostream* os) { *os << c.what; }

class LcdtoolCheckLibraryCase : public testing::TestWithParam<LibraryCase> {};

TEST_P(LcdtoolCheckLibraryCase, ReportsWhatTheLibraryLacks) {
  ZipBuilder zip;
  // Every entry, pictures included, is added with method 8.
  for (const auto& [name, content] : GetParam().entries) zip.Add(name, content, 8);
  TempDir dir;
  dir.Write("lib.zip", zip.Build());
  const ToolRun run = Lcdtool(dir, "check lib.zip");
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, "");
}

// A picture without scripts yields two problems in one module. In the last case, ESC and BEL in
// the bad number are printed as ^[ and ^G instead of raw control bytes.
INSTANTIATE_TEST_SUITE_P(
    Libraries, LcdtoolCheckLibraryCase,
    testing::Values(
        LibraryCase{"no module at all", {{"readme.txt", "not a library"}}, 3,
                    "0 modules checked: no CATEGORY\\MODULE folder of the library holds a picture (.bmp)\n"},
        LibraryCase{"scripts without a picture",
                    {{"Lab/16x2 a/16x2 a.bmp", kPicture},
                     {"Lab/16x2 a/Data.ini", kData},
                     {"Lab/16x2 a/Cls.ini", kClear},
                     {"Lab/16x2 b/Data.ini", kData},
                     {"Lab/16x2 b/Cls.ini", kClear}},
                    3,
                    "Lab\\16x2 b: scripts but no picture: the window does not list the module\n"
                    "1 module checked, 1 problem in 1 module\n"},
        LibraryCase{"a picture without scripts",
                    {{"Lab/16x2 a/16x2 a.bmp", kPicture}},
                    3,
                    "Lab\\16x2 a: Data.ini: missing from the module's folder\n"
                    "Lab\\16x2 a: Cls.ini: missing from the module's folder\n"
                    "1 module checked, 2 problems in 1 module\n"},
        LibraryCase{"a text line of a hundred thousand bytes",
                    {{"Lab/16x2 a/16x2 a.bmp", kPicture},
                     {"Lab/16x2 a/Data.ini", DataWithText(std::string(100000, 'A'))},
                     {"Lab/16x2 a/Cls.ini", kClear}},
                    3,
                    "Lab\\16x2 a: Data.ini: more than 50000 port writes, more than any module test needs: stopped "
                    "playing it\n"
                    "1 module checked, 1 problem in 1 module\n"},
        LibraryCase{"a bad number with terminal escapes",
                    {{"Lab/16x2 a/16x2 a.bmp", kPicture},
                     {"Lab/16x2 a/Data.ini", kData + "D4\x1B]0;owned\x07\r\n"},
                     {"Lab/16x2 a/Cls.ini", kClear}},
                    3,
                    "Lab\\16x2 a: Data.ini: '$4^[]0;OWNED^G' is not a valid integer value\n"
                    "1 module checked, 1 problem in 1 module\n"}),
    [](const testing::TestParamInfo<LibraryCase>& info) {
      // Non-alphanumerics become '_' here, unlike the other suites, which drop them.
      std::string name;
      for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(LcdtoolCheckLibrary, ShowsProgressOnATerminalAndTakesItAwayAtTheEnd) {
  // The test needs the script utility to run lcdtool on a pseudo-terminal, so it is skipped
  // without it.
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no 'script' to give lcdtool a terminal";
  TempDir dir;
  // Copied as data.zip because check with no archive named reads data.zip in the current
  // directory.
  std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, dir.path() / "data.zip");
  // Standard error is the terminal; standard output goes to a file.
  const std::string command = "cd '" + dir.path().string() + "' && script -qec \"'" LCDTOOL_PATH
                              "' check >out.txt\" /dev/null >tty.txt 2>&1";
  // script -qec runs the command on a pseudo-terminal and returns its status. Only lcdtool's
  // standard output is redirected inside it, so standard error, and with it the progress, reaches
  // the terminal that script copies to tty.txt.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadTextFile(dir.path() / "out.txt"), "8 modules checked, no problems found\n");
  const std::string tty = ReadTextFile(dir.path() / "tty.txt");
  // Progress lines begin with '\r' and overwrite one another, so the final count appears after a
  // carriage return.
  EXPECT_NE(tty.find("\r8 of 8 modules checked, "), std::string::npos) << tty;
  // After the last '\r', only the erase-to-end-of-line escape may follow, so the last thing
  // written clears the progress line.
  EXPECT_EQ(tty.substr(tty.rfind('\r')), "\r\x1B[K") << "the progress line stays behind";
}

// First, an ArchiveReader held open in this process must not stop lcdtool from listing the file.
// Then a non-blocking exclusive flock on a separate descriptor must make lcdtool fail with status
// 1 and the in-use message.
TEST(LcdtoolTwoPrograms, ASecondReaderOpensALibraryTheFirstHoldsAndAWriterKeepsItOut) {
  ZipBuilder zip;
  zip.Add("a.txt", "A");
  TempDir dir;
  const std::string path = dir.Write("lib.zip", zip.Build()).string();
  {
    archive::ArchiveReader first;  // the window, or a first lcdtool
    first.FileName = path;
    first.Open(archive::kOpenExisting);
    const ToolRun second = Lcdtool(dir, "list lib.zip");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "a.txt\t1\t1\td3d99e8b\n");
  }
  const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  const ToolRun kept = Lcdtool(dir, "list lib.zip");
  ::close(writer);
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "lcdtool: Cannot open file \"" + path + "\". It is in use by another program\n");
}

}  // namespace

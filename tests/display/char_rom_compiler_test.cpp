// The build step that compiles the glyph files: a mistake in a file stops it with the file's line.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace display {
namespace {

using test_support::TempDir;

// Exit code, stderr and generated source of one compiler run; status stays -1 when the process did
// not exit normally.
struct CompileRun {
  int status = -1;
  std::string err;
  std::string out;  // the generated source
};

// Writes the glyphs to rom.txt in a fresh directory and runs the compiler there through the shell,
// asking for out.cpp with table kRomTest built from rom.txt. Both outputs are read while TempDir
// is still alive, and a file that was never written reads as an empty string.
CompileRun Compile(const std::string& glyphs) {
  TempDir dir;
  dir.Write("rom.txt", glyphs);
  const std::string command = "cd '" + dir.path().string() + "' && '" CHAR_ROM_COMPILER_PATH
                              "' out.cpp kRomTest=rom.txt 2>stderr";
  const int raw = std::system(command.c_str());
  CompileRun run;
  // std::system returns a wait status, so the exit code is taken only when the child exited
  // normally.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream err(dir.path() / "stderr"), out(dir.path() / "out.cpp");
  run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  run.out.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
  return run;
}

// A header of hex code, code point and the character itself, then eight five-dot rows with the
// last left blank.
constexpr const char* kGoodA = "41 U+0041 A\n.###.\n#...#\n#...#\n#...#\n#####\n#...#\n#...#\n.....\n";

TEST(CharRomCompiler, CompilesAGoodFileIntoATable) {
  // Comment lines, blank lines, a header without its character, and an 11-row glyph at E7 must all
  // be accepted.
  const CompileRun run = Compile(std::string("# a comment\n\n") + kGoodA + "\n42 U+0042\n\nE7 -\n" +
                                 ".....\n.....\n.####\n#...#\n#...#\n#...#\n.####\n....#\n#...#\n.###.\n.....\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("const RomTable kRomTest"), std::string::npos);
}

struct BadFile {
  std::string name;
  std::string text;
  std::string message;  // what the error says, after "rom.txt:LINE: "
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class CharRomCompilerBadFileTest : public testing::TestWithParam<BadFile> {};

TEST_P(CharRomCompilerBadFileTest, StopsWithTheLineOfTheMistake) {
  const CompileRun run = Compile(GetParam().text);
  EXPECT_EQ(run.status, 1);
  // rfind with position 0 checks that stderr starts with the file name.
  EXPECT_EQ(run.err.rfind("rom.txt:", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, CharRomCompilerBadFileTest,
    testing::Values(
        BadFile{"RowOfSixDots", "41 U+0041\n.###..\n", "rom.txt:2: a dot row is five"},
        BadFile{"NineRows", "41 U+0041\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n",
                "this one 9"},
        BadFile{"LitCursorRow", "41 U+0041\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n#####\n",
                "the cursor row"},
        BadFile{"CodeTwice", std::string(kGoodA) + "\n" + kGoodA, "rom.txt:11: code 41 is drawn twice"},
        BadFile{"CharacterThatIsNotItsCodePoint", "41 U+0042 A\n", "'A' is not U+0042"},
        BadFile{"CgramCode", "0F U+0041\n", "CGRAM"},
        BadFile{"CodeOfThreeDigits", "141 U+0041\n", "two hex digits"},
        BadFile{"UnicodeWithoutItsPrefix", "41 0041\n", "U+XXXX"}),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.name; });

}  // namespace
}  // namespace display

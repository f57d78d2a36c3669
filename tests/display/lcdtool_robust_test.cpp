// lcdtool check --robust: Data.ini from every state a controller can be left in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/archive/support/zip_builder.h"
#include "tests/support/lcdtool_run.h"
#include "tests/support/temp_dir.h"

namespace display {
namespace {

using test_support::Lcdtool;
using test_support::TempDir;
using test_support::ToolRun;

const std::string kHeader = "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n";
// 4 bits after one 8-bit function set, the rest in nibbles: "AB" on a 1-line glass.
const std::string kOneSet =
    kHeader + "c0\r\nP4E20\r\nC20\r\nC20,00\r\nC00,C0\r\nC00,10\r\nP960\r\nC00,60\r\nC80,00\r\nD40,10,40,20\r\n";
// The same after the reset by instruction: 0011 three times, then 0010.
const std::string kReset = kHeader +
                           "c0\r\nP4E20\r\nC30\r\nP1388\r\nC30\r\nP64\r\nC30\r\nC20\r\nC20,00\r\nC00,C0\r\nC00,10\r\n"
                           "P960\r\nC00,60\r\nC80,00\r\nD40,10,40,20\r\n";
const std::string kClear4Bit = kHeader + "c0\r\nC00,10\r\nP960\r\n";

TEST(LcdtoolCheckRobust, NamesTheModuleThatSetsFourBitsWithOneFunctionSet) {
  TempDir dir;
  archive::test::ZipBuilder zip;
  // The catalogue lists a module by its picture; what the picture holds is not checked here.
  zip.Add("Lab/8x1 one set/8x1 one set.bmp", "BM");
  zip.Add("Lab/8x1 reset/8x1 reset.bmp", "BM");
  zip.Add("Lab/8x1 one set/Data.ini", kOneSet);
  zip.Add("Lab/8x1 one set/Cls.ini", kClear4Bit);
  zip.Add("Lab/8x1 reset/Data.ini", kReset);
  zip.Add("Lab/8x1 reset/Cls.ini", kClear4Bit);
  dir.Write("lib.zip", zip.Build());

  const ToolRun robust = Lcdtool(dir, "check --robust lib.zip");
  EXPECT_EQ(robust.status, 3);
  EXPECT_NE(robust.out.find("Lab\\8x1 one set: Data.ini from 4-bit mode shows '"), std::string::npos) << robust.out;
  EXPECT_NE(robust.out.find("' instead of 'AB      ' on row 1\n"), std::string::npos) << robust.out;
  EXPECT_EQ(robust.out.find("Lab\\8x1 reset: Data.ini from"), std::string::npos) << robust.out;
  EXPECT_EQ(robust.out.find("Lab\\8x1 reset: Data.ini after"), std::string::npos) << robust.out;

  // Without the option, only what a cold start shows is checked.
  EXPECT_EQ(Lcdtool(dir, "check lib.zip").out.find("Data.ini from"), std::string::npos);
}

TEST(LcdtoolCheckRobust, ARunawayScriptIsStoppedOnceAndNotReplayedFromTheStartStates) {
  // Played whole from 4-bit mode, this script would show other text: a problem of its own.
  std::string runaway = kOneSet + "D41";
  for (int i = 0; i < 20000; ++i) runaway += ",41";
  TempDir dir;
  archive::test::ZipBuilder zip;
  zip.Add("Lab/8x1 runaway/8x1 runaway.bmp", "BM");
  zip.Add("Lab/8x1 runaway/Data.ini", runaway + "\r\n", 8);
  zip.Add("Lab/8x1 runaway/Cls.ini", kClear4Bit);
  dir.Write("lib.zip", zip.Build());

  const ToolRun robust = Lcdtool(dir, "check --robust lib.zip");
  EXPECT_EQ(robust.status, 3);
  EXPECT_NE(robust.out.find("Lab\\8x1 runaway: Data.ini: more than 50000 port writes"), std::string::npos) << robust.out;
  EXPECT_EQ(robust.out.find("Data.ini from"), std::string::npos) << robust.out;
  EXPECT_EQ(robust.out.find("Data.ini after"), std::string::npos) << robust.out;
}

TEST(LcdtoolCheckRobust, TheSampleLibrarySurvivesEveryState) {
  TempDir dir;
  std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, dir.path() / "data.zip");
  const ToolRun run = Lcdtool(dir, "check --robust");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("no problems found"), std::string::npos);
}

}  // namespace
}  // namespace display

// lcdtool diagnose, run as a user runs it: the groups of glasses it prints, its options and status.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/lcdtool_run.h"
#include "tests/support/temp_dir.h"

namespace display {
namespace {

using test_support::Lcdtool;
using test_support::TempDir;
using test_support::ToolRun;

// The output's blocks (separated by blank lines): a heading, the framed glass, the faults.
struct Block {
  std::string heading;
  std::string glass;
  std::string faults;
};

std::vector<Block> Blocks(const std::string& out, int rows) {
  std::vector<Block> blocks;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find("\n\n", at);
    if (end == std::string::npos) end = out.size();
    const std::string text = out.substr(at, end - at + 1);
    Block block;
    size_t line = text.find('\n');
    block.heading = text.substr(0, line);
    size_t glassEnd = line + 1;
    for (int i = 0; i < rows + 2; ++i) glassEnd = text.find('\n', glassEnd) + 1;
    block.glass = text.substr(line + 1, glassEnd - line - 1);
    block.faults = text.substr(glassEnd);
    blocks.push_back(block);
    at = end + 2;
  }
  return blocks;
}

const char* const kModule = "--module 'Символьные, 2 строки\\16x2 синий'";

TEST(LcdtoolDiagnose, PrintsEachLookOnceWithTheFaultsThatCauseIt) {
  TempDir dir;
  std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, dir.path() / "data.zip");
  const ToolRun run = Lcdtool(dir, std::string("diagnose ") + kModule);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Block> blocks = Blocks(run.out, 2);
  ASSERT_GE(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].heading, "Sound module:");
  EXPECT_EQ(blocks[0].glass,
            "┌────────────────┐\n│Blue 16x2 module│\n│Backlight: on   │\n└────────────────┘\n");
  // The script resets the controller by instruction, so no start state shows.
  EXPECT_NE(blocks[0].faults.find("start-mid-nibble:"), std::string::npos);
  // Nothing to mend where the script recovers.
  EXPECT_EQ(blocks[0].faults.find("check: "), std::string::npos);

  std::set<std::string> glasses;
  const Block* rsOpen = nullptr;
  for (const Block& block : blocks) {
    EXPECT_TRUE(glasses.insert(block.glass).second) << "printed twice:\n" << block.glass;
    if (block.faults.find("  rs-open:") != std::string::npos) rsOpen = &block;
  }
  // RS open reads high through the pull-up: the same glass as RS stuck high.
  ASSERT_NE(rsOpen, nullptr);
  EXPECT_NE(rsOpen->faults.find("  rs-high:"), std::string::npos);
  EXPECT_NE(rsOpen->faults.find("check: "), std::string::npos);
}

TEST(LcdtoolDiagnose, OneFaultAndTheList) {
  TempDir dir;
  std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, dir.path() / "data.zip");
  const ToolRun boxes = Lcdtool(dir, std::string("diagnose --fault contrast-high ") + kModule);
  ASSERT_EQ(boxes.status, 0) << boxes.err;
  const std::vector<Block> blocks = Blocks(boxes.out, 2);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].glass,
            "┌────────────────┐\n│████████████████│\n│████████████████│\n└────────────────┘\n");
  EXPECT_NE(blocks[1].faults.find("contrast-high: "), std::string::npos);

  const ToolRun list = Lcdtool(dir, "diagnose --wiring E=C0,RW=C1,RS=C2,E2=C3 --list");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("\nd3-d4-swapped: D3 and D4 swapped\n"), std::string::npos);
  EXPECT_NE(list.out.find("\ne2-open: "), std::string::npos);
  EXPECT_EQ(Lcdtool(dir, "diagnose --list").out.find("e2-open"), std::string::npos);

  // One start state the script recovers from: the sound glass, and no claim that it changed it.
  const ToolRun recovered = Lcdtool(dir, std::string("diagnose --fault start-8bit ") + kModule);
  ASSERT_EQ(recovered.status, 0) << recovered.err;
  const std::vector<Block> sound = Blocks(recovered.out, 2);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].faults,
            "The script brings the controller to this glass from these states too:\n"
            "  start-8bit: controller left in 8-bit mode, 2 lines, display on (power left on, a previous program)\n");
}

TEST(LcdtoolDiagnose, UsageErrorsExitWithTwo) {
  TempDir dir;
  dir.Write("Data.ini", "28\n6\n7\n2\n3\n7\n7\n3\n3\n");
  for (const char* args : {"diagnose", "diagnose --fault d9-open Data.ini", "diagnose --fault", "diagnose --list Data.ini",
                           "diagnose --fault e2-open Data.ini", "diagnose --clear Data.ini", "diagnose --bogus Data.ini"}) {
    const ToolRun run = Lcdtool(dir, args);
    EXPECT_EQ(run.status, 2) << args;
    // One line saying what is wrong, then where the help is.
    EXPECT_EQ(run.err.rfind("lcdtool: ", 0), 0u) << args;
    EXPECT_EQ(run.err.find('\n') + 1, run.err.rfind("Try 'lcdtool diagnose --help'.\n")) << args << ": " << run.err;
  }
  // A script error is reported after the glasses, with status 1.
  dir.Write("Bad.ini", "28\n6\n7\n2\n3\n7\n7\n3\n3\nPZZ\n");
  const ToolRun bad = Lcdtool(dir, "diagnose --fault d0-open Bad.ini");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out.rfind("Sound module:", 0), 0u);
  EXPECT_NE(bad.err.find("ZZ"), std::string::npos);
}

}  // namespace
}  // namespace display

// lcdtool list and extract on archives from the wild: the status and what reaches the user.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/archive/support/zip_builder.h"
#include "tests/support/lcdtool_run.h"
#include "tests/support/temp_dir.h"

namespace {

using archive::test::Bytes;
using archive::test::ZipBuilder;
using test_support::TempDir;

using test_support::ToolRun;

// Runs lcdtool in dir with standard input from a file, so no terminal is there to ask on.
ToolRun RunWithoutTerminal(const TempDir& dir, const std::string& args) {
  return test_support::Lcdtool(dir, args, "a password nobody reads\n");
}

Bytes Archive() {
  ZipBuilder zip;
  zip.Add("plain.txt", "plain text");
  // 64 bytes of another method's data (LZMA): read as a block header, bytes 22-23 are not 0xFFFF.
  Bytes foreign;
  for (uint32_t i = 0, x = 7; i < 64; ++i) foreign.push_back(static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24));
  foreign[22] = 0x5D;
  auto& lzma = zip.Add("lzma.bin", std::string(100, 'L'), 14);
  lzma.versionNeeded = 63;
  lzma.rawData = foreign;
  // Encrypted (flag bit 0) with a header no empty password opens.
  auto& secret = zip.Add("secret.txt", "secret", 0);
  secret.flags = 0x0001;
  secret.rawData = Bytes(18, 0xA5);
  secret.compressedSize = 18;
  // A Zip64 size with the top bit set.
  auto& huge = zip.Add("huge.bin");
  huge.uncompressedSize = 0xFFFFFFFF;
  huge.centralExtra = archive::test::Zip64Extra({0x8000000000000001ull});
  return zip.Build();
}

TEST(LcdtoolArchiveStatus, NeverReportsSuccessWithoutTheContent) {
  TempDir dir;
  dir.Write("wild.zip", Archive());
  struct Case {
    const char* args;
    int status;
    std::string out;           // exactly
    const char* errContains;   // "" for no output on standard error
  };
  const Case cases[] = {
      {"extract wild.zip plain.txt", 0, "plain text", ""},
      {"extract wild.zip lzma.bin", 1, "",
       "Invalid size or check sum of file or unsupported compression format - Native error: 00008"},
      {"extract wild.zip secret.txt", 1, "", "nothing was extracted"},
      {"list wild.zip huge.bin", 0, "huge.bin\t9223372036854775809\t0\t00000000\n", ""},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunWithoutTerminal(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.args;
    if (*c.errContains == '\0') {
      EXPECT_EQ(run.err, "") << c.args;
    } else {
      EXPECT_NE(run.err.find(c.errContains), std::string::npos) << c.args << ": " << run.err;
    }
  }
}

}  // namespace

// The /dev/port backend, tried on a plain file: every access lands at the offset of its address.
#include "lcdtest/raw_port.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "lcdtest/port_writer.h"
#include "tests/support/temp_dir.h"

namespace lcdtest {
namespace {

using test_support::TempDir;

TEST(RawPort, WritesAndReadsTheByteAtTheOffsetOfTheAddress) {
  TempDir dir;
  // The file is 0x400 zero bytes, so every address used lies inside it. Offset 0x220 is preset to
  // 0x5A so the delay-port read can be told apart from a written value.
  std::string image(0x400, '\0');
  image[0x220] = '\x5A';
  const auto path = dir.Write("port", image);
  {
    auto io = RawPort::Open(path.string());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->Name(), "raw");
    PortWriter writer(*io);
    writer.BaseAddress = 0x378;
    writer.StrobeWrite(0x41, 0x0B, 0x0A, 0);
    EXPECT_EQ(io->Inp32(0x378), 0x41);
    EXPECT_EQ(io->Inp32(0x37A), 0x0A);
    EXPECT_EQ(io->Inp32(0x220), 0x5A) << "the delay port is read as addressed";
    // Probing 0x278 writes 0x37 at that offset, which the file check below expects.
    EXPECT_TRUE(writer.ProbePort(0x278));
  }
  std::ifstream file(path, std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_EQ(after.size(), 0x400u);
  EXPECT_EQ(after[0x378], '\x41');
  EXPECT_EQ(after[0x37A], '\x0A');
  EXPECT_EQ(after[0x278], '\x37');
  EXPECT_EQ(after[0x220], '\x5A') << "reads change nothing";
}

TEST(RawPort, AReadPastTheEndAnswersAnIdleBus) {
  TempDir dir;
  auto io = RawPort::Open(dir.Write("port", "").string());
  ASSERT_NE(io, nullptr);
  // The file is empty, so every offset lies past its end and the read gets the idle-bus value.
  EXPECT_EQ(io->Inp32(0x220), 0xFF);
}

TEST(RawPort, OpenFailsWithoutTheFile) {
  TempDir dir;
  EXPECT_EQ(RawPort::Open((dir.path() / "port").string()), nullptr);
}

}  // namespace
}  // namespace lcdtest

// The in-memory stream that extraction writes into: position, overwrite, append and gaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/byte_sink.h"

namespace archive {
namespace {

std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

TEST(MemorySink, WritesAtItsPositionOverwritingAndAppending) {
  struct Step {
    int64_t seek;  // -1: stay
    std::string bytes;
    std::string content;
    int64_t position;
  } steps[] = {
      {-1, "", "", 0},           // an empty write changes nothing
      {-1, "abc", "abc", 3},
      {1, "XY", "aXY", 3},       // overwrite up to the end
      {2, "1234", "aX1234", 6},  // overwrite, then append
      {8, "z", std::string("aX1234\0\0z", 9), 9},  // a gap after a seek past the end reads as zeros
  };
  MemorySink sink;
  for (const Step& s : steps) {
    if (s.seek >= 0) sink.Seek(static_cast<size_t>(s.seek));
    EXPECT_EQ(sink.Write(B(s.bytes)), s.bytes.size()) << s.bytes;
    EXPECT_EQ(sink.Data(), B(s.content)) << s.bytes;
    EXPECT_EQ(sink.Position(), s.position) << s.bytes;
  }
}

TEST(MemorySink, RefusesAWriteThatWouldPassItsLimitAndRemembersIt) {
  const struct {
    size_t seek;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {0, "abcd", true},    // up to the limit exactly
      {4, "e", false},      // one byte past it
      {2, "XY", true},      // overwriting within it
      {3, "XY", false},     // overwriting across it
      {9, "z", false},      // a seek far past it
  };
  for (const auto& c : cases) {
    MemorySink sink(4);
    sink.Write(B("...."));
    ASSERT_FALSE(sink.Overflowed());
    sink.Seek(c.seek);
    EXPECT_EQ(sink.Write(B(c.bytes)), c.accepted ? c.bytes.size() : 0u) << c.seek << c.bytes;
    EXPECT_EQ(sink.Overflowed(), !c.accepted) << c.seek << c.bytes;
    EXPECT_EQ(sink.Data().size(), 4u) << "nothing of a refused write is kept";
  }
}

}  // namespace
}  // namespace archive

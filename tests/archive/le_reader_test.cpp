// LeReader: little-endian values, bounds and the sticky error.
#include "archive/le_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace archive {
namespace {

// Values are taken in order from one buffer, 1, 2, 4 and 8 bytes, each low byte first, which
// leaves two bytes for Bytes(2).
TEST(LeReaderTest, ReadsLittleEndianValuesInOrder) {
  const std::vector<uint8_t> bytes = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x08, 0x07, 0x06,
                                      0x05, 0x04, 0x03, 0x02, 0xF1, 0xAA, 0xBB};
  LeReader r(bytes);
  EXPECT_EQ(r.U8(), 0x01);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0x12345678u);
  EXPECT_EQ(r.U64(), 0xF102030405060708ull);
  const auto rest = r.Bytes(2);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[1], 0xBB);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
}

// A U32 with only one byte left returns 0, marks the reader failed and leaves the offset at 2.
TEST(LeReaderTest, AShortReadFailsWithoutMovingAndStaysFailed) {
  const std::vector<uint8_t> bytes = {0x11, 0x22, 0x33};
  LeReader r(bytes);
  EXPECT_EQ(r.U16(), 0x2211);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Offset(), 2u);
  // The byte that is there is not handed out after a failure either.
  EXPECT_EQ(r.U8(), 0u);
  EXPECT_TRUE(r.Bytes(1).empty());
  EXPECT_EQ(r.Offset(), 2u);
}

// A count of SIZE_MAX would wrap if added to a position, so it must fail instead; a reader
// constructed with 20 on an 8-byte buffer has nothing remaining and fails on its first read.
TEST(LeReaderTest, HugeCountsDoNotWrapAround) {
  const std::vector<uint8_t> bytes(8, 0xFF);
  LeReader r(bytes, 4);
  EXPECT_TRUE(r.Bytes(SIZE_MAX).empty());
  EXPECT_FALSE(r.Ok());
  LeReader past(bytes, 20);
  EXPECT_EQ(past.Remaining(), 0u);
  EXPECT_EQ(past.U8(), 0u);
  EXPECT_FALSE(past.Ok());
}

}  // namespace
}  // namespace archive

// The stream decoder's chunk sizing and its decoding in small chunks.
#include <gtest/gtest.h>

#include <string>

#include "archive/stream_decoder.h"
#include "tests/archive/support/zip_builder.h"

namespace archive {
namespace {

using test::Bytes;

// Each case holds the chunk size n, the entry's compressed and uncompressed sizes, and the
// estimate expected back.
struct EstimateCase {
  uint64_t n, compressed, uncompressed, expected;
};

TEST(OutputEstimate, IsThePowerOfTwoNearestTheScaledWorstCase) {
  const EstimateCase cases[] = {
      {1048576, 5000, 5000, 4194304},  // M = 2 x 1573131 -> 3146240, log2 21.58 -> 2^22
      {512, 100, 1000, 8192},          // M = 11 x 1035 -> 11264, log2 13.46 -> 2^13 (below M)
      {1000, 10, 0, 2048},             // M = 1767 -> 1536, log2 10.58 -> 2^11
      {1000, 0, 0, 2048},              // no compressed size: no ratio, no division by zero
      {69, 10, 0, 256},                // M = 370 -> 256 once the low 8 bits are cleared, 2^8
  };
  // Every expected value is a power of two. The second case shows that the result may fall below
  // the scaled value M instead of rounding up.
  for (const auto& c : cases)
    EXPECT_EQ(OutputEstimate(c.n, c.compressed, c.uncompressed), c.expected) << c.n << " " << c.uncompressed;
}

TEST(OutputEstimate, StaysBoundedForAbsurdRatios) {
  // Even with a ratio this large, the estimate stops at 2^62 instead of growing further.
  EXPECT_EQ(OutputEstimate(1048576, 1, ~uint64_t{0}), uint64_t{1} << 62);
}

TEST(AdaptChunkSize, HalvesUntilTheEstimateFitsATwentiethOfFreeMemory) {
  struct Case {
    size_t n;
    uint64_t memory;
    size_t expected;
  } cases[] = {
      {1048576, 20 * 4194304ull + 20, 1048576},  // estimate 2^22 just fits
      {1048576, 20 * 4194304ull, 524288},        // not below: one halving (estimate 2^21)
      {1048576, 0, 256},                         // no memory: halved past 512
      {100, 0, 100},                             // small chunks are kept
      {600, 0, 300},
  };
  // With both sizes at 1000 and no free memory, halving continues while the chunk is 512 or more.
  // So 1048576 ends at 256, 600 ends at 300, and 100 is left unchanged.
  for (const auto& c : cases) EXPECT_EQ(AdaptChunkSize(c.n, 1000, 1000, c.memory), c.expected) << c.n << " " << c.memory;
}

// Builds varied, deterministic CRLF text by printing i × 7919 mod 10007 on each line. The result
// is then cut to exactly size bytes, so the last line may be partial.
Bytes Text(size_t size) {
  Bytes out;
  for (size_t i = 0; out.size() < size; ++i) {
    const std::string line = "line " + std::to_string(i * 7919 % 10007) + "\r\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  out.resize(size);
  return out;
}

TEST(DecodeStream, DecodesInManySmallChunksWhenMemoryIsShort) {
  const Bytes content = Text(200000);
  // Method 0 runs the stored path and method 8 the raw-deflate path. Both must reproduce every
  // byte and the CRC of the whole content.
  for (uint16_t method : {uint16_t{0}, uint16_t{8}}) {
    const Bytes data = method == 8 ? test::RawDeflate(content) : content;
    MemorySource source(data);
    MemorySink sink;
    EntryOutput out(sink, content.size());
    StreamDecodeParams params;
    params.Method = method;
    params.BytesToRead = static_cast<int64_t>(data.size());
    params.CompressedSize = data.size();
    params.UncompressedSize = content.size();
    params.AvailableMemory = 0;  // 256-byte chunks
    ASSERT_TRUE(DecodeStream(source, params, out)) << method;
    EXPECT_EQ(sink.Data(), content) << method;
    EXPECT_EQ(out.Crc(), test::Crc32(content)) << method;
  }
}

TEST(DecodeStream, ShortReadFails) {
  const Bytes content = Text(5000);
  const Bytes data = test::RawDeflate(content);
  // The source holds only the first 100 compressed bytes while BytesToRead asks for all of them.
  // With a gigabyte of memory, chunk sizing plays no part in the expected false.
  MemorySource source(Bytes(data.begin(), data.begin() + 100));
  MemorySink sink;
  EntryOutput out(sink, content.size());
  StreamDecodeParams params;
  params.Method = 8;
  params.BytesToRead = static_cast<int64_t>(data.size());
  params.CompressedSize = data.size();
  params.UncompressedSize = content.size();
  params.AvailableMemory = uint64_t{1} << 30;
  EXPECT_FALSE(DecodeStream(source, params, out));
}

}  // namespace
}  // namespace archive

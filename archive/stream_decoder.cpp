// Stored and deflated entry data: chunked reads, optional decryption, zlib inflate, output checks.
//
// ZIP entries hold raw deflate data; zlib's inflateInit expects a zlib stream, so the two header
// bytes 0x78 0x01 (32 KiB window, no dictionary, valid check bits) are put in front of the first
// chunk. The data carries no adler-32 trailer and none is waited for: decoding ends when the
// entry's compressed bytes are used up, and the size and CRC-32 checks decide.
#include "archive/stream_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "archive/inflate_stream.h"
#include "archive/zip_records.h"

namespace archive {
namespace {

// The output buffer is written out and reused when it fills, so it never needs to exceed this;
// a bigger estimate would only cost memory.
constexpr uint64_t kMaxOutputBuffer = 1u << 20;

// Inflates one chunk into the reusable buffer, emitting each filled buffer.
bool InflateChunk(InflateStream& stream, uint8_t* in, size_t inLen, std::unique_ptr<uint8_t[]>& buffer,
                  size_t& bufferCap, size_t wanted, EntryOutput& out) {
  if (wanted > bufferCap) {
    buffer.reset();  // release the old buffer before taking the larger one
    buffer.reset(new uint8_t[wanted]);
    bufferCap = wanted;
  }
  z_stream& z = stream.z();
  z.next_in = in;
  z.avail_in = static_cast<uInt>(inLen);
  for (;;) {
    z.next_out = buffer.get();
    z.avail_out = static_cast<uInt>(wanted);
    const uInt inBefore = z.avail_in;
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result < 0) return false;
    const size_t got = wanted - z.avail_out;
    if (!out.Emit({buffer.get(), got})) return false;
    // A stream end with input left over ends the chunk; whatever follows is checked by size and CRC.
    if (z.avail_in == 0 || result == Z_STREAM_END) return true;
    if (got == 0 && z.avail_in == inBefore) return false;  // no progress possible
  }
}

}  // namespace

uint64_t OutputEstimate(uint64_t n, uint64_t compressedSize, uint64_t uncompressedSize) {
  const uint64_t x = n + n / 2 + 267;
  const uint64_t ratio = compressedSize != 0 ? uncompressedSize / compressedSize : uncompressedSize;
  constexpr uint64_t kCeiling = uint64_t{1} << 62;
  uint64_t m = (ratio >= kCeiling / x) ? kCeiling : (ratio + 1) * x;
  m &= ~uint64_t{0xFF};
  const long exponent = std::lround(std::log2(static_cast<double>(m)));
  return uint64_t{1} << std::clamp<long>(exponent, 0, 62);
}

size_t AdaptChunkSize(size_t n, uint64_t compressedSize, uint64_t uncompressedSize, uint64_t availableMemory) {
  const uint64_t limit = availableMemory / 20;
  size_t size = n * 2;
  for (;;) {
    size /= 2;
    if (size < 512) break;
    if (OutputEstimate(size, compressedSize, uncompressedSize) < limit) break;
  }
  return size;
}

bool DecodeStream(ByteSource& source, const StreamDecodeParams& params, EntryOutput& out) {
  if (params.BytesToRead <= 0) return true;
  const bool deflate = params.Method == kMethodDeflated;
  InflateStream ownStream;
  InflateStream& stream = params.Inflater != nullptr ? *params.Inflater : ownStream;
  if (deflate && !stream.Init()) return false;

  // Two spare bytes in front of the chunk take the zlib header without moving the data.
  const size_t inputCap = static_cast<size_t>(std::min<int64_t>(params.BytesToRead, kChunkSize));
  std::vector<uint8_t> input(inputCap + 2);
  std::unique_ptr<uint8_t[]> output;
  size_t outputCap = 0;

  int64_t consumed = 0;
  while (consumed < params.BytesToRead) {
    size_t n = static_cast<size_t>(std::min<int64_t>(kChunkSize, params.BytesToRead - consumed));
    n = AdaptChunkSize(n, params.CompressedSize, params.UncompressedSize, params.AvailableMemory);
    uint8_t* chunk = input.data() + 2;
    if (source.Read({chunk, n}) != n) return false;
    if (params.Keys != nullptr) params.Keys->Decrypt({chunk, n});

    if (!deflate) {
      if (!out.Emit({chunk, n})) return false;
    } else {
      uint8_t* in = chunk;
      size_t inLen = n;
      if (consumed == 0) {
        input[0] = 0x78;
        input[1] = 0x01;
        in = input.data();
        inLen = n + 2;
      }
      // Room + 1 is enough to see an entry that produces more than it declares.
      const uint64_t wanted = std::min(OutputEstimate(n, params.CompressedSize, params.UncompressedSize),
                                       std::min(out.Room(), kMaxOutputBuffer) + 1);
      if (!InflateChunk(stream, in, inLen, output, outputCap, static_cast<size_t>(wanted), out)) return false;
    }
    consumed += static_cast<int64_t>(n);
  }
  return true;
}

}  // namespace archive

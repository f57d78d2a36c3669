// Decoder of stored (method 0) and deflated (method 8) entry data, read in bounded chunks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/byte_source.h"
#include "archive/entry_output.h"
#include "archive/inflate_stream.h"
#include "archive/pkware_crypt.h"

namespace archive {

inline constexpr size_t kChunkSize = 1048576;

struct StreamDecodeParams {
  uint16_t Method = 0;               // 0 stored, 8 deflate
  int64_t BytesToRead = 0;           // compressed bytes of the entry after the header(s), clamped
  uint64_t CompressedSize = 0;       // as declared (64-bit value where the marker stands)
  uint64_t UncompressedSize = 0;     // as declared
  uint64_t AvailableMemory = 0;      // free physical memory, read once per entry
  PkwareKeys* Keys = nullptr;        // set for an encrypted entry: each chunk is decrypted first
  InflateStream* Inflater = nullptr; // a stream to reuse from entry to entry; none: one of its own
};

// Output buffer estimate for a chunk of n compressed bytes: the chunk's worst-case deflate size
// scaled by the entry's own ratio, rounded to the nearest power of two on a log scale.
[[nodiscard]] uint64_t OutputEstimate(uint64_t n, uint64_t compressedSize, uint64_t uncompressedSize);

// Chunk size for n wanted bytes: halved until its estimate fits in a twentieth of the available
// memory or it falls below 512 bytes.
[[nodiscard]] size_t AdaptChunkSize(size_t n, uint64_t compressedSize, uint64_t uncompressedSize,
                                    uint64_t availableMemory);

// Reads the entry's data from source's position and writes the decoded bytes to out. False on a
// short read, a zlib error, a short write or output beyond the declared size.
[[nodiscard]] bool DecodeStream(ByteSource& source, const StreamDecodeParams& params, EntryOutput& out);

}  // namespace archive

// Decoder of the component's own block format: a 50-byte header, then length-prefixed blocks.
#pragma once

#include <cstdint>
#include <functional>

#include "archive/byte_source.h"
#include "archive/entry_output.h"

namespace archive {

inline constexpr size_t kBlockHeaderSize = 50;

struct BlockHeader {
  uint32_t BlockSize = 0;     // decoded size of every block but the last
  uint32_t TotalSize = 0;     // decoded size of the whole entry
  int32_t BlockCount = 0;
  uint8_t Codec = 0;          // 0 = zlib
  uint8_t Compressed = 0;     // 0 = blocks stored as they are
  uint16_t Encryption = 0;    // 0xFFFF = none
  uint32_t CheckValue = 0;    // CRC-32 the 16 check bytes must give
  uint8_t CheckData[16] = {};
};

struct BlockDecodeParams {
  int64_t BytesToRead = 0;          // the entry's compressed bytes, clamped to the archive
  uint64_t UncompressedSize = 0;    // as declared
  bool UncompressedIsZip64 = false; // the 32-bit field held the marker: the total comes from Zip64
  bool Encrypted = false;           // the entry's flag bit 0: only then may the header claim encryption
  // Asked when an encrypted entry's check fails; false means the user cancelled.
  std::function<bool()> AskPassword;
  bool* Cancelled = nullptr;        // set when AskPassword returned false
};

// Counts and lengths are claims: none is trusted past the entry's compressed bytes or past its
// declared size, so a damaged header ends the decoder with false instead of exhausting memory.
// Each block is read and decoded in pieces straight into out, so memory stays small whatever
// size a block declares.
[[nodiscard]] bool DecodeBlocks(ByteSource& source, const BlockDecodeParams& params, EntryOutput& out);

}  // namespace archive

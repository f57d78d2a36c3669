// The block format: every block is stored or one complete zlib stream of a known decoded size.
#include "archive/block_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "archive/crc32.h"
#include "archive/inflate_stream.h"
#include "archive/le_reader.h"

namespace archive {
namespace {

BlockHeader ParseHeader(std::span<const uint8_t, kBlockHeaderSize> bytes) {
  LeReader r(bytes);
  BlockHeader h;
  h.BlockSize = r.U32();
  r.Skip(4);
  h.TotalSize = r.U32();
  r.Skip(4);
  h.BlockCount = static_cast<int32_t>(r.U32());
  h.Codec = r.U8();
  h.Compressed = r.U8();
  h.Encryption = r.U16();
  h.CheckValue = r.U32();
  std::span<const uint8_t> check = r.Bytes(16);
  std::memcpy(h.CheckData, check.data(), check.size());
  return h;
}

// Inflates one block that must decode to exactly expected bytes.
bool InflateBlock(std::span<const uint8_t> block, uint64_t expected, std::vector<uint8_t>& output) {
  InflateStream stream;
  if (!stream.Init()) return false;
  z_stream& z = stream.z();
  // The buffer grows with the real output up to one byte beyond the expected size, so a lying
  // size cannot force a large allocation and an overlong block is seen.
  const uint64_t limit = expected + 1;
  output.resize(static_cast<size_t>(std::min<uint64_t>(limit, std::max<uint64_t>(block.size() * 4, 4096))));
  z.next_in = const_cast<Bytef*>(block.data());
  z.avail_in = static_cast<uInt>(block.size());
  size_t produced = 0;
  bool ok = false;
  for (;;) {
    z.next_out = output.data() + produced;
    z.avail_out = static_cast<uInt>(output.size() - produced);
    const int result = inflate(&z, Z_NO_FLUSH);
    produced = output.size() - z.avail_out;
    if (result == Z_STREAM_END) {
      ok = produced > 0 && produced == expected;
      break;
    }
    if (result < 0) break;
    if (z.avail_out == 0) {
      if (output.size() >= limit) break;  // more than expected
      output.resize(static_cast<size_t>(std::min<uint64_t>(limit, output.size() * 2)));
    } else if (z.avail_in == 0) {
      break;  // the block ended before its stream did
    }
  }
  output.resize(produced);
  return ok;
}

}  // namespace

bool DecodeBlocks(ByteSource& source, const BlockDecodeParams& params, EntryOutput& out) {
  int64_t consumed = 0;
  std::array<uint8_t, kBlockHeaderSize> headerBytes;
  if (params.BytesToRead < static_cast<int64_t>(kBlockHeaderSize)) return false;
  if (source.Read(headerBytes) != headerBytes.size()) return false;
  consumed += kBlockHeaderSize;
  const BlockHeader header = ParseHeader(headerBytes);

  if (header.Encryption != 0xFFFF) {
    // On an entry not marked encrypted the 50 bytes are most likely another method's data
    // (LZMA, Zstandard, ...) read as a header: fail it rather than ask for a password.
    if (!params.Encrypted) return false;
    // The check depends only on the stored bytes, so asking again cannot change its outcome:
    // one request, and a failed check after it fails the entry.
    Crc32 check;
    check.Update(header.CheckData);
    if (check.Value() != header.CheckValue) {
      const bool answered = params.AskPassword && params.AskPassword();
      if (!answered && params.Cancelled != nullptr) *params.Cancelled = true;
      return false;
    }
    // Decryption of this format is not supported: the bytes stay as stored.
  }

  if (header.BlockCount <= 0) return true;
  const uint64_t total = params.UncompressedIsZip64 ? params.UncompressedSize : header.TotalSize;
  std::vector<uint8_t> block;
  std::vector<uint8_t> output;
  for (int32_t i = 0; i < header.BlockCount; ++i) {
    std::array<uint8_t, 4> lengthBytes;
    if (params.BytesToRead - consumed < 4) return false;
    if (source.Read(lengthBytes) != lengthBytes.size()) return false;
    consumed += 4;
    const uint32_t length = LeReader(lengthBytes).U32();
    if (length > params.BytesToRead - consumed) return false;
    block.resize(length);
    if (length > 0 && source.Read(block) != length) return false;

    const bool last = i == header.BlockCount - 1;
    if (last && total < out.Produced()) return false;
    const uint64_t expected = last ? total - out.Produced() : header.BlockSize;
    if (expected > out.Room()) return false;  // the entry would pass its declared size

    std::span<const uint8_t> decoded;
    if (header.Compressed == 0) {
      decoded = block;
    } else {
      if (header.Codec != 0 || length == 0) return false;
      if (!InflateBlock(block, expected, output)) return false;
      decoded = output;
    }
    if (decoded.size() != expected) return false;
    if (!out.Emit(decoded)) return false;
    consumed += length;
  }
  return true;
}

}  // namespace archive

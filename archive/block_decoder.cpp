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

// Blocks are read and decoded in pieces of this size: a block may declare up to 4 GiB, and
// neither its input nor its output is ever held whole.
constexpr size_t kPieceSize = 65536;

// Reads count bytes of the block into the piece buffer; false on a short read.
bool ReadPiece(ByteSource& source, uint64_t count, std::vector<uint8_t>& piece) {
  piece.resize(static_cast<size_t>(std::min<uint64_t>(count, kPieceSize)));
  return source.Read(piece) == piece.size();
}

// A stored block: its length must be its decoded size.
bool CopyBlock(ByteSource& source, uint32_t length, uint64_t expected, EntryOutput& out,
               std::vector<uint8_t>& piece) {
  if (length != expected) return false;
  for (uint64_t left = length; left > 0; left -= piece.size()) {
    if (!ReadPiece(source, left, piece) || !out.Emit(piece)) return false;
  }
  return true;
}

// A zlib block that must decode to exactly expected bytes, more than zero. Input and output go
// through in pieces; output beyond expected ends the block as damaged.
bool InflateBlock(ByteSource& source, uint32_t length, uint64_t expected, EntryOutput& out,
                  std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
  InflateStream stream;
  if (!stream.Init()) return false;
  z_stream& z = stream.z();
  output.resize(kPieceSize);
  uint64_t unread = length;
  uint64_t produced = 0;
  for (;;) {
    if (z.avail_in == 0 && unread > 0) {
      if (!ReadPiece(source, unread, input)) return false;
      unread -= input.size();
      z.next_in = input.data();
      z.avail_in = static_cast<uInt>(input.size());
    }
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    const size_t got = output.size() - z.avail_out;
    if (got > expected - produced) return false;  // more than expected
    if (got > 0 && !out.Emit(std::span(output.data(), got))) return false;
    produced += got;
    if (result == Z_STREAM_END) {
      // Bytes after the stream's end belong to this block all the same.
      source.Seek(source.Position() + static_cast<int64_t>(unread));
      return produced > 0 && produced == expected;
    }
    if (result < 0) return false;
    if (z.avail_out != 0 && z.avail_in == 0 && unread == 0) return false;  // the block ended first
  }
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
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
  for (int32_t i = 0; i < header.BlockCount; ++i) {
    std::array<uint8_t, 4> lengthBytes;
    if (params.BytesToRead - consumed < 4) return false;
    if (source.Read(lengthBytes) != lengthBytes.size()) return false;
    consumed += 4;
    const uint32_t length = LeReader(lengthBytes).U32();
    if (length > params.BytesToRead - consumed) return false;

    const bool last = i == header.BlockCount - 1;
    if (last && total < out.Produced()) return false;
    const uint64_t expected = last ? total - out.Produced() : header.BlockSize;
    if (expected > out.Room()) return false;  // the entry would pass its declared size

    if (header.Compressed == 0) {
      if (!CopyBlock(source, length, expected, out, input)) return false;
    } else {
      if (header.Codec != 0 || length == 0) return false;
      if (!InflateBlock(source, length, expected, out, input, output)) return false;
    }
    consumed += length;
  }
  return true;
}

}  // namespace archive

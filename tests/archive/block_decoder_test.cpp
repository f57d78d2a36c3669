// The component's own block format: stored and zlib blocks, and headers that lie about their blocks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "tests/archive/support/zip_builder.h"

namespace archive {
namespace {

using test::Bytes;
using test::ZipBuilder;

// Writes v in little-endian order, so 0x12345678 becomes the bytes 78 56 34 12.
void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Produces a zlib-format stream in a buffer sized by compressBound, then trimmed to the real
// length; a failed compress is reported, but the buffer is still returned.
Bytes ZlibStream(const std::string& text) {
  uLongf size = compressBound(text.size());
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
  out.resize(size);
  return out;
}

// A block file as the decoder reads it: a header of five 32-bit fields, the codec and compressed
// bytes, a 16-bit encryption field, a check value and the check data, padded to 50 bytes, then
// each block as a 32-bit length followed by its bytes.
struct BlockFile {
  uint32_t blockSize = 4;
  uint32_t total = 0;
  int32_t count = 0;
  uint8_t codec = 0;
  uint8_t compressed = 0;
  uint16_t encryption = 0xFFFF;
  uint32_t checkValue = 0;
  Bytes checkData = Bytes(16, 0);
  std::vector<Bytes> blocks;
  // Only the last block's length field is replaced; its real bytes are still written.
  std::optional<uint32_t> lyingLength;  // length written for the last block instead of its size

  Bytes Build() const {
    Bytes out;
    Put32(out, blockSize);
    Put32(out, 0);
    Put32(out, total);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(count));
    out.push_back(codec);
    out.push_back(compressed);
    out.push_back(static_cast<uint8_t>(encryption));
    out.push_back(static_cast<uint8_t>(encryption >> 8));
    Put32(out, checkValue);
    out.insert(out.end(), checkData.begin(), checkData.end());
    // The fixed fields end at byte 28, so with 16 check bytes the header reaches 44 and is padded
    // to 50; check data longer than 22 bytes would be cut off.
    out.resize(50, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
      const bool last = i + 1 == blocks.size();
      Put32(out, last && lyingLength ? *lyingLength : static_cast<uint32_t>(blocks[i].size()));
      out.insert(out.end(), blocks[i].begin(), blocks[i].end());
    }
    return out;
  }
};

struct BlockCase {
  const char* what;
  std::function<BlockFile()> file;
  // The central record's size and CRC come from content, while the payload is rawData, so the two
  // can disagree on purpose.
  std::string content;           // what the central record declares (size and CRC)
  bool succeeds;
  bool cancel = false;           // the password request is cancelled
  bool markedEncrypted = false;  // flag bit 0 of the entry
};

class BlockFormat : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockFormat, DecodesValidBlocksAndRejectsLies) {
  const BlockCase& c = GetParam();
  ZipBuilder zip;
  auto& e = zip.Add("blocks.bin", c.content, 12);  // not 0, 8 or 9: the block decoder
  e.versionNeeded = 20;
  e.rawData = c.file().Build();
  // Sets flag bit 0 only for cases that model a truly encrypted entry.
  if (c.markedEncrypted) e.flags |= 0x0001;
  ArchiveReader reader;
  int asked = 0;
  // Counts each password request and always offers "guess"; returning false cancels the request.
  reader.OnPassword = [&](const std::string&, std::string& password) {
    ++asked;
    password = "guess";
    return !c.cancel;
  };
  reader.OpenSource(std::make_unique<MemorySource>(zip.Build()));
  MemorySink sink;
  std::optional<int32_t> native;
  try {
    reader.ExtractByName("blocks.bin", sink);
  } catch (const ArchiveError& err) {
    // Only ArchiveError is caught; any other exception escapes and fails the test.
    native = err.NativeError();
  }
  // There are three outcomes: success gives the exact content; a cancelled request gives no error,
  // an empty sink and exactly one request; every other failure is native 8, the size, checksum or
  // format message.
  if (c.succeeds) {
    EXPECT_FALSE(native) << c.what;
    EXPECT_EQ(sink.Data(), test::ToBytes(c.content)) << c.what;
  } else if (c.cancel) {
    EXPECT_FALSE(native) << c.what;
    EXPECT_TRUE(sink.Data().empty()) << c.what;
    EXPECT_EQ(asked, 1) << c.what;
  } else {
    EXPECT_EQ(native, 8) << c.what;
  }
  // Only an entry marked encrypted may ever ask: anything else is not a password question.
  if (!c.markedEncrypted) {
    EXPECT_EQ(asked, 0) << c.what;
  }
}

BlockFile Stored() {
  // With block size 4, "abcd" fills the first block and "efg" is the shorter last block: 4 + 3 = 7
  // = total.
  BlockFile f;
  f.total = 7;
  f.count = 2;
  f.blocks = {test::ToBytes("abcd"), test::ToBytes("efg")};
  return f;
}

BlockFile Compressed() {
  BlockFile f;
  // With block size 6, the first stream decodes to exactly 6 bytes and the last to 4: 6 + 4 = 10.
  f.blockSize = 6;
  f.total = 10;
  f.count = 2;
  f.compressed = 1;
  f.blocks = {ZlibStream("abcdef"), ZlibStream("ghij")};
  return f;
}

BlockFile EncryptedWithMatchingCheck() {
  BlockFile f = Stored();
  f.encryption = 1;
  f.checkData = Bytes(16, 0x5A);
  // The check value is the CRC32 of the check data, so the check passes; the blocks themselves
  // stay plain bytes.
  f.checkValue = test::Crc32(f.checkData);
  return f;
}

// Text that compresses but not to nothing, longer than the pieces blocks are decoded in.
const std::string kLongText = [] {
  std::string text;
  uint32_t x = 7;
  while (text.size() < 150000) {
    // A fixed linear congruential sequence whose top bits choose among 16 letters, so every run
    // gives the same 150000 characters.
    x = x * 1103515245 + 12345;
    text += static_cast<char>('a' + (x >> 27) % 16);
  }
  return text;
}();

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockFormat,
    ::testing::Values(
        BlockCase{"stored blocks", Stored, "abcdefg", true},
        BlockCase{"zlib blocks", Compressed, "abcdefghij", true},
        BlockCase{"a zlib block longer than the decoding pieces",
                  [] {
                    BlockFile f;
                    // The first block holds 100000 bytes and the last holds the remaining 50000.
                    f.blockSize = 100000;
                    f.total = static_cast<uint32_t>(kLongText.size());
                    f.count = 2;
                    f.compressed = 1;
                    f.blocks = {ZlibStream(kLongText.substr(0, 100000)), ZlibStream(kLongText.substr(100000))};
                    return f;
                  },
                  kLongText, true},
        BlockCase{"a stored block longer than the decoding pieces",
                  [] {
                    BlockFile f;
                    f.blockSize = 100000;
                    f.total = static_cast<uint32_t>(kLongText.size());
                    f.count = 2;
                    f.blocks = {test::ToBytes(kLongText.substr(0, 100000)), test::ToBytes(kLongText.substr(100000))};
                    return f;
                  },
                  kLongText, true},
        BlockCase{"bytes after a zlib stream belong to its block",
                  [] {
                    BlockFile f = Compressed();
                    // These bytes follow the zlib stream inside the block's stated length, and
                    // must be skipped rather than rejected.
                    f.blocks[0].insert(f.blocks[0].end(), {0xDE, 0xAD, 0xBE});
                    return f;
                  },
                  "abcdefghij", true},
        BlockCase{"more bytes after a zlib stream than one piece are skipped too",
                  [] {
                    BlockFile f = Compressed();
                    // 70000 trailing bytes, which is more than one decoding piece.
                    f.blocks[0].insert(f.blocks[0].end(), 70000, 0xEE);
                    return f;
                  },
                  "abcdefghij", true},
        BlockCase{"no blocks for an empty entry", [] { return BlockFile{}; }, "", true},
        BlockCase{"no blocks for a non-empty entry", [] { return BlockFile{}; }, "abc", false},
        BlockCase{"a count far beyond the data",
                  [] {
                    BlockFile f = Stored();
                    // Only two blocks are present, so the count must fail instead of being
                    // trusted.
                    f.count = 0x7FFFFFFF;
                    return f;
                  },
                  "abcdefg", false},
        BlockCase{"a block length past the entry",
                  [] {
                    BlockFile f = Stored();
                    // A last block length far past the end of the entry.
                    f.lyingLength = 0xFFFFFFF0;
                    return f;
                  },
                  "abcdefg", false},
        BlockCase{"a block size beyond the declared size",
                  [] {
                    BlockFile f = Compressed();
                    // A block size far above the declared total of 10.
                    f.blockSize = 0xFFFFFF00;
                    return f;
                  },
                  "abcdefghij", false},
        BlockCase{"a block that decodes to less than its size",
                  [] {
                    BlockFile f = Compressed();
                    // The first stream decodes to 6 bytes but the header promises 7.
                    f.blockSize = 7;
                    return f;
                  },
                  "abcdefghij", false},
        BlockCase{"a zlib block that decodes to nothing",
                  [] {
                    // The total is 0 and so is the content, yet a zlib block that yields no bytes
                    // is still rejected.
                    BlockFile f;
                    f.count = 1;
                    f.compressed = 1;
                    f.blocks = {ZlibStream("")};
                    return f;
                  },
                  "", false},
        BlockCase{"an unknown codec",
                  [] {
                    BlockFile f = Compressed();
                    f.codec = 1;
                    return f;
                  },
                  "abcdefghij", false},
        BlockCase{"a damaged zlib block",
                  [] {
                    BlockFile f = Compressed();
                    // Flipping one byte inside the first zlib stream must fail with native 8.
                    f.blocks[0][4] ^= 0xFF;
                    return f;
                  },
                  "abcdefghij", false},
        BlockCase{"encrypted with a matching check is read as stored", EncryptedWithMatchingCheck, "abcdefg", true,
                  false, true},
        BlockCase{"a header claiming encryption on an entry not marked encrypted", EncryptedWithMatchingCheck,
                  "abcdefg", false},
        BlockCase{"another method's data read as a header that claims encryption",
                  [] {
                    BlockFile f = Stored();
                    // The flag bit is not set here, so this fails with native 8 and never asks for
                    // a password.
                    f.encryption = 0x3C5D;  // what LZMA properties or a Zstandard frame put there
                    f.checkValue = 0x12345678;
                    return f;
                  },
                  "abcdefg", false},
        BlockCase{"encrypted with a failing check, request cancelled",
                  [] {
                    BlockFile f = EncryptedWithMatchingCheck();
                    // Flipping the low bit makes the check fail; both failing-check cases are
                    // marked encrypted, so here the password is requested, and the request is
                    // cancelled.
                    f.checkValue ^= 1;
                    return f;
                  },
                  "abcdefg", false, true, true},
        BlockCase{"encrypted with a failing check, password given",
                  [] {
                    // A password is given, but the check still fails, so the result is native 8;
                    // the number of requests is not checked for this case.
                    BlockFile f = EncryptedWithMatchingCheck();
                    f.checkValue ^= 1;
                    return f;
                  },
                  "abcdefg", false, false, true}));

}  // namespace
}  // namespace archive

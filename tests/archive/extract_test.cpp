// Extraction by name and index: content, the size and CRC-32 checks, errors and their messages.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/runtime_errors.h"
#include "tests/archive/support/zip_builder.h"

namespace archive {
namespace {

using test::Bytes;
using test::ZipBuilder;

// Builds reproducible bytes from seed: each byte advances a 32-bit multiply-and-add state, then
// takes either the state's top byte (when bits 16 and up are a multiple of 7) or one of the
// letters 'a' to 'e'. Equal seeds therefore give equal content to compare against.
Bytes Pattern(size_t size, uint32_t seed) {
  Bytes out(size);
  uint32_t x = seed;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>((x >> 16) % 7 == 0 ? x >> 24 : 'a' + (x >> 16) % 5);  // compressible, not trivial
  }
  return out;
}

// Result of one extraction: written holds whatever reached the sink, including bytes written
// before an error, and message is the error's text; both stay empty on success.
struct Outcome {
  Bytes written;
  std::optional<int32_t> native;  // set when an ArchiveError was raised
  std::string message;
};

// Each call opens a new reader on its own in-memory copy of archive, so no state is shared between
// calls. Only ArchiveError is caught, so any other exception reaches the test, and the sink is
// read after the try so partial output is kept.
Outcome ExtractFrom(const Bytes& archive, const std::string& name, bool corrupted = false) {
  ArchiveReader reader;
  reader.ExtractCorruptedFiles = corrupted;
  reader.OpenSource(std::make_unique<MemorySource>(archive));
  MemorySink sink;
  Outcome out;
  try {
    reader.ExtractByName(name, sink);
  } catch (const ArchiveError& e) {
    out.native = e.NativeError();
    out.message = e.what();
  }
  out.written = sink.Data();
  return out;
}

// One successful case: build adds entries, name is the lookup string given to ExtractByName, and
// expected is the exact content that must reach the sink.
struct GoodCase {
  const char* what;
  std::function<void(ZipBuilder&)> build;
  std::string name;
  Bytes expected;
};

class ExtractGood : public ::testing::TestWithParam<GoodCase> {};

// The case's entries sit between before.txt and after.txt, so the lookup must find an entry in the
// middle and its data must stop before the next entry begins.
TEST_P(ExtractGood, WritesTheEntrysContent) {
  const GoodCase& c = GetParam();
  ZipBuilder zip;
  zip.Add("before.txt", "first entry");
  c.build(zip);
  zip.Add("after.txt", "last entry");
  const Outcome out = ExtractFrom(zip.Build(), c.name);
  EXPECT_FALSE(out.native) << c.what << ": " << out.message;
  EXPECT_EQ(out.written, c.expected) << c.what;
}

const Bytes kText = test::ToBytes("LCD test script\r\n1F\r\n");
// 3 << 20 gives 3,145,728 bytes; it is built once and shared by the two large cases.
const Bytes kBig = Pattern(3 << 20, 7);  // several input chunks once deflated

INSTANTIATE_TEST_SUITE_P(
    Entries, ExtractGood,
    ::testing::Values(
        GoodCase{"stored", [](ZipBuilder& z) { z.Add("Cat/Mod/Data.ini", "LCD test script\r\n1F\r\n", 0); },
                 "Cat\\Mod\\Data.ini", kText},
        GoodCase{"deflated", [](ZipBuilder& z) { z.Add("Cat/Mod/Data.ini", "LCD test script\r\n1F\r\n", 8); },
                 "cat\\mod\\DATA.INI", kText},
        GoodCase{"empty file", [](ZipBuilder& z) { z.Add("empty.txt", ""); }, "empty.txt", {}},
        GoodCase{"folder", [](ZipBuilder& z) { z.Folder("Cat/"); }, "Cat", {}},
        GoodCase{"deflated across several chunks",
                 [](ZipBuilder& z) {
                   // The entry is filled in by hand so rawData carries a deflate stream made from
                   // kBig and method 8 marks it deflated; content is what the entry is expected to
                   // yield.
                   test::ZipEntry e;
                   e.name = "big.bin";
                   e.content = kBig;
                   e.method = 8;
                   e.rawData = test::RawDeflate(kBig);
                   z.Add(e);
                 },
                 "big.bin", kBig},
        GoodCase{"stored across several chunks",
                 [](ZipBuilder& z) {
                   // Only name and content are set; every other field keeps the builder's
                   // defaults.
                   test::ZipEntry e;
                   e.name = "big.bin";
                   e.content = kBig;
                   z.Add(e);
                 },
                 "big.bin", kBig},
        GoodCase{"data descriptor with zeros in the local header",
                 [](ZipBuilder& z) { z.Add("Data.ini", "LCD test script\r\n1F\r\n", 8).dataDescriptor = true; },
                 "Data.ini", kText},
        GoodCase{"local name and extra lengths differ from the central record",
                 [](ZipBuilder& z) {
                   // The local header gets a 9-byte extra record and the central record a 3-byte
                   // one with another ID, so the two header lengths differ; the content is only
                   // reached if the local header's own lengths are used to step over it.
                   auto& e = z.Add("Data.ini", "LCD test script\r\n1F\r\n", 8);
                   e.localExtra = test::ExtraRecord(0x5455, Bytes(9, 1));
                   e.centralExtra = test::ExtraRecord(0x7875, Bytes(3, 2));
                 },
                 "Data.ini", kText},
        GoodCase{"first picture of a folder by wildcard",
                 [](ZipBuilder& z) {
                   // Both pictures match the mask; the expected "BM first" shows that the entry
                   // added first is the one extracted.
                   z.Add("Cat/Mod/Photo.bmp", "BM first", 8);
                   z.Add("Cat/Mod/Mod.bmp", "BM second", 8);
                 },
                 "Cat\\Mod\\*.bmp", test::ToBytes("BM first")},
        GoodCase{"1 to 3 bytes after the deflate data are consumed without effect",
                 [](ZipBuilder& z) {
                   // Three bytes follow the complete deflate stream inside the entry's data;
                   // unlike the four-byte case among the damaged archives, they leave the output
                   // unchanged.
                   auto& e = z.Add("Data.ini", "LCD test script\r\n1F\r\n", 8);
                   Bytes data = test::RawDeflate(e.content);
                   data.insert(data.end(), {0xAB, 0xCD, 0xEF});
                   e.rawData = data;
                 },
                 "Data.ini", kText},
        GoodCase{"the stream ends inside the entry when its zlib trailer and more bytes follow",
                 [](ZipBuilder& z) {
                   auto& e = z.Add("Data.ini", "LCD test script\r\n1F\r\n", 8);
                   Bytes data = test::RawDeflate(e.content);
                   // The Adler-32 of the content is appended most significant byte first (shifts
                   // 24, 16, 8, 0), the way a zlib trailer is laid out, followed by four unrelated
                   // bytes; extraction still yields exactly kText.
                   const uLong sum = adler32(adler32(0, nullptr, 0), e.content.data(), static_cast<uInt>(e.content.size()));
                   for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(sum >> shift));
                   data.insert(data.end(), {'m', 'o', 'r', 'e'});
                   e.rawData = data;
                 },
                 "Data.ini", kText}));

// One damaged archive: archive builds its bytes, native is the expected ArchiveError code, and
// writtenBeforeTheError is what the sink must hold when the error comes.
struct BadCase {
  const char* what;
  std::function<Bytes()> archive;
  std::string name;
  int32_t native;
  Bytes writtenBeforeTheError;
  bool someOfIt = false;  // zlib decides how much comes out before the damage: a prefix of it
};

class ExtractBad : public ::testing::TestWithParam<BadCase> {};

// In prefix mode the output must be strictly shorter than the listed bytes and match their start;
// the size assertion comes first so std::equal never reads past the end of writtenBeforeTheError.
TEST_P(ExtractBad, RaisesAndKeepsWhatWasWritten) {
  const BadCase& c = GetParam();
  const Outcome out = ExtractFrom(c.archive(), c.name);
  ASSERT_TRUE(out.native) << c.what;
  EXPECT_EQ(*out.native, c.native) << c.what << ": " << out.message;
  if (c.someOfIt) {
    ASSERT_LT(out.written.size(), c.writtenBeforeTheError.size()) << c.what;
    EXPECT_TRUE(std::equal(out.written.begin(), out.written.end(), c.writtenBeforeTheError.begin())) << c.what;
  } else {
    EXPECT_EQ(out.written, c.writtenBeforeTheError) << c.what;
  }
}

// Builds an archive with one Data.ini holding kText; change edits the entry before Build, so
// overridden fields such as crc, sizes or method are what gets written. method defaults to 8.
Bytes OneEntry(const std::function<void(test::ZipEntry&)>& change, uint16_t method = 8) {
  ZipBuilder zip;
  change(zip.Add("Data.ini", "LCD test script\r\n1F\r\n", method));
  return zip.Build();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ExtractBad,
    ::testing::Values(
        BadCase{"wrong CRC-32, after the full content", [] { return OneEntry([](auto& e) { e.crc = 0x12345678; }); },
                "Data.ini", 8, kText},
        BadCase{"truncated deflate data",
                [] {
                  // Only half of the deflate stream is kept, so the output ends early with code 8
                  // and holds just a prefix of kText.
                  return OneEntry([](auto& e) {
                    Bytes data = test::RawDeflate(e.content);
                    data.resize(data.size() / 2);
                    e.rawData = data;
                  });
                },
                "Data.ini", 8, kText, true},
        BadCase{"4 bytes after the deflate data are taken as a bad trailer, losing the chunk",
                [] {
                  // Four trailing bytes give code 8 and an empty sink, in contrast with the
                  // three-byte case that succeeds.
                  return OneEntry([](auto& e) {
                    Bytes data = test::RawDeflate(e.content);
                    data.insert(data.end(), {1, 2, 3, 4});
                    e.rawData = data;
                  });
                },
                "Data.ini", 8, {}},
        BadCase{"more output than declared stops at the declared size",
                [] { return OneEntry([](auto& e) { e.uncompressedSize = 5; }); }, "Data.ini", 8,
                test::ToBytes("LCD t")},
        BadCase{"stored entry longer than declared",
                [] { return OneEntry([](auto& e) { e.uncompressedSize = 3; }, 0); }, "Data.ini", 8,
                test::ToBytes("LCD")},
        BadCase{"fewer bytes than declared", [] { return OneEntry([](auto& e) { e.uncompressedSize = 500; }); },
                "Data.ini", 8, kText},
        BadCase{"local header offset one byte off",
                [] {
                  // Build runs once to fill Layout, whose localHeaders[1] is Data.ini's header
                  // because first.txt comes first; the offset is then set one byte past it and the
                  // archive is rebuilt.
                  ZipBuilder zip;
                  zip.Add("first.txt", "first");
                  auto& e = zip.Add("Data.ini", "LCD test script\r\n1F\r\n", 0);
                  zip.Build();
                  e.localHeaderOffset = static_cast<uint32_t>(zip.Layout().localHeaders[1] + 1);
                  return zip.Build();
                },
                "Data.ini", 8, {}},
        BadCase{"stored size reaching over the next entry up to the central directory",
                [] {
                  // A compressed size of 100000 on a stored entry covers next.txt and more; the
                  // expected result is kText in the sink and then code 8.
                  ZipBuilder zip;
                  zip.Add("Data.ini", "LCD test script\r\n1F\r\n", 0).compressedSize = 100000;
                  zip.Add("next.txt", "next entry");
                  return zip.Build();
                },
                "Data.ini", 8, kText},
        BadCase{"Deflate64", [] { return OneEntry([](auto& e) { e.method = 9; }, 0); }, "Data.ini", 55, {}},
        BadCase{"bzip2 goes to the block decoder and fails",
                [] { return OneEntry([](auto& e) { e.method = 12; }, 0); }, "Data.ini", 8, {}},
        BadCase{"unknown method with version needed 10",
                [] {
                  // Method 14 with version needed 10 raises code 8 with nothing written, while
                  // method 9 in the case above raises 55.
                  return OneEntry(
                      [](auto& e) {
                        e.method = 14;
                        e.versionNeeded = 10;
                      },
                      0);
                },
                "Data.ini", 8, {}},
        BadCase{"a bare name does not find a picture in a folder",
                [] {
                  // A name without folders does not match Category/Module/Module.bmp; 15 is the
                  // not-found code, as the message test shows.
                  ZipBuilder zip;
                  zip.Add("Category/Module/Module.bmp", "BM");
                  return zip.Build();
                },
                "Module.bmp", 15, {}},
        BadCase{"*.bmp finds only root pictures",
                [] {
                  // ExtractByName reports not found here, although MaskMatch alone accepts this
                  // name against *.bmp because there "*" spans "/".
                  ZipBuilder zip;
                  zip.Add("Category/Module/Module.bmp", "BM");
                  return zip.Build();
                },
                "*.bmp", 15, {}}));

// One reader extracts entries in a mixed order, damaged ones included, and each result must equal
// that of a fresh reader; decoder state left over from an earlier entry would show up as a
// difference.
TEST(Extract, OneReaderDecodesEveryEntryAsAFreshReaderWould) {
  // Damaged streams stop inflate in the middle; the large one fills its whole window.
  ZipBuilder zip;
  const std::string text(kText.begin(), kText.end());
  zip.Add("half.ini", text, 8).rawData = [] {
    Bytes data = test::RawDeflate(kText);
    data.resize(data.size() / 2);
    return data;
  }();
  const Bytes big = Pattern(200000, 7);
  zip.Add("big.txt", std::string(big.begin(), big.end()), 8);
  zip.Add("trailer.ini", text, 8).rawData = [] {
    Bytes data = test::RawDeflate(kText);
    data.insert(data.end(), {1, 2, 3, 4});
    return data;
  }();
  zip.Add("text.ini", text, 8);
  const Bytes bytes = zip.Build();

  ArchiveReader reader;
  reader.OpenSource(std::make_unique<MemorySource>(bytes));
  // Names repeat so that text.ini and big.txt are each read both right after a damaged entry and
  // right before one.
  for (const char* name : {"half.ini", "text.ini", "big.txt", "trailer.ini", "text.ini", "half.ini", "big.txt"}) {
    MemorySink sink;
    std::optional<int32_t> native;
    try {
      reader.ExtractByName(name, sink);
    } catch (const ArchiveError& e) {
      native = e.NativeError();
    }
    const Outcome alone = ExtractFrom(bytes, name);
    EXPECT_EQ(native, alone.native) << name;
    EXPECT_EQ(sink.Data(), alone.written) << name;
  }
  // These checks guard the comparison: big.txt must really succeed and half.ini must really fail,
  // or the equal results above would prove nothing.
  EXPECT_FALSE(ExtractFrom(bytes, "big.txt").native);
  EXPECT_TRUE(ExtractFrom(bytes, "half.ini").native);
}

TEST(Extract, LocalSignatureIsNotChecked) {
  ZipBuilder zip;
  zip.Add("first.txt", "first");
  zip.Add("Data.ini", "LCD test script\r\n1F\r\n", 8);
  Bytes bytes = zip.Build();
  // The first byte of Data.ini's local header, where the local header signature sits, becomes 'X';
  // extraction still succeeds with the full content.
  bytes[static_cast<size_t>(zip.Layout().localHeaders[1])] = 'X';
  const Outcome out = ExtractFrom(bytes, "Data.ini");
  EXPECT_FALSE(out.native) << out.message;
  EXPECT_EQ(out.written, kText);
}

TEST(Extract, DataNeverRunsIntoTheCentralDirectory) {
  // Without the limit the stored entry would take central directory bytes and fail its size.
  const Outcome out = ExtractFrom(OneEntry([](auto& e) { e.compressedSize = 100000; }, 0), "Data.ini");
  EXPECT_FALSE(out.native) << out.message;
  EXPECT_EQ(out.written, kText);
}

// Messages follow "Archiver: <text> - Native error: " with the code padded to five digits. The
// Deflate64 message has no "Archiver:" prefix, and a not-found name is echoed exactly as given,
// drive letter and ".." included.
TEST(Extract, MessagesReadAsTheProgramsOwn) {
  ZipBuilder zip;
  zip.Add("Category/Module/Module.bmp", "BM");
  zip.Add("bad.ini", "content", 8).crc = 1;
  zip.Add("d64.bin", "x", 9);
  // The lookup ignores case and accepts backslashes for the stored slashes.
  EXPECT_EQ(ExtractFrom(zip.Build(), "Category\\Module\\module.BMP").written, test::ToBytes("BM"));
  EXPECT_EQ(ExtractFrom(zip.Build(), "Module.bmp").message,
            "Archiver: File \"Module.bmp\" not found - Native error: 00015");
  EXPECT_EQ(ExtractFrom(zip.Build(), "C:\\x\\..\\Nope.INI").message,
            "Archiver: File \"C:\\x\\..\\Nope.INI\" not found - Native error: 00015");
  EXPECT_EQ(ExtractFrom(zip.Build(), "bad.ini").message,
            "Archiver: Invalid size or check sum of file or unsupported compression format - Native error: 00008");
  EXPECT_EQ(ExtractFrom(zip.Build(), "d64.bin").message,
            "Deflate64 compression method is not supported - Native error: 00055");
}

// With ExtractCorruptedFiles set, a CRC-32 mismatch raises nothing and the full content stays in
// the sink.
TEST(Extract, CorruptedFilesAreKeptWhenAsked) {
  const Bytes bad = OneEntry([](auto& e) { e.crc = 0x12345678; });
  const Outcome out = ExtractFrom(bad, "Data.ini", /*corrupted=*/true);
  EXPECT_FALSE(out.native);
  EXPECT_EQ(out.written, kText);
}

// The sink already holds two bytes, and both extractions append after them, so the data reads
// >>abcabc and the position is 2 + 3 + 3 = 8. The second name differs from the first only in case.
TEST(Extract, WritesAtTheStreamsPositionWithoutRewinding) {
  ZipBuilder zip;
  zip.Add("a.txt", "abc", 8);
  ArchiveReader reader;
  reader.OpenSource(std::make_unique<MemorySource>(zip.Build()));
  MemorySink sink;
  const uint8_t head[] = {'>', '>'};
  ASSERT_EQ(sink.Write(head), 2u);
  reader.ExtractByName("a.txt", sink);
  reader.ExtractByName("A.TXT", sink);
  EXPECT_EQ(sink.Data(), test::ToBytes(">>abcabc"));
  EXPECT_EQ(sink.Position(), 8);
}

// For each Recurse value, both a not-found error and a CRC-32 error must leave Options.Recurse as
// it was set before the call.
TEST(Extract, RecurseIsRestoredOnEveryExit) {
  ZipBuilder zip;
  zip.Add("a.txt", "abc", 8).crc = 7;
  ArchiveReader reader;
  reader.OpenSource(std::make_unique<MemorySource>(zip.Build()));
  MemorySink sink;
  for (bool recurse : {true, false}) {
    reader.Options.Recurse = recurse;
    EXPECT_THROW(reader.ExtractByName("missing", sink), ArchiveError);
    EXPECT_EQ(reader.Options.Recurse, recurse);
    EXPECT_THROW(reader.ExtractByName("a.txt", sink), ArchiveError);
    EXPECT_EQ(reader.Options.Recurse, recurse);
  }
}

// Without OpenSource the reader raises code 13. With one entry, indices -1, 1 and 1000 all raise
// code 16 and only 0 extracts.
TEST(Extract, NeedsAnOpenArchiveAndAValidIndex) {
  ArchiveReader reader;
  MemorySink sink;
  try {
    reader.ExtractByName("a.txt", sink);
    FAIL();
  } catch (const ArchiveError& e) {
    EXPECT_EQ(e.NativeError(), 13);
    EXPECT_EQ(std::string(e.what()), "Archiver: Archive is not open - Native error: 00013");
  }
  ZipBuilder zip;
  zip.Add("a.txt", "abc");
  reader.OpenSource(std::make_unique<MemorySource>(zip.Build()));
  for (int32_t index : {-1, 1, 1000}) {
    try {
      reader.ExtractByIndex(index, sink);
      FAIL() << index;
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.NativeError(), 16) << index;
    }
  }
  reader.ExtractByIndex(0, sink);
  EXPECT_EQ(sink.Data(), test::ToBytes("abc"));
}

// An offset far past the end makes the read of the local header fall short, and the
// StreamReadError from the source is what reaches the caller.
TEST(Extract, ShortLocalHeaderPassesTheRuntimesReadError) {
  ZipBuilder zip;
  zip.Add("a.txt", "abc").localHeaderOffset = 0xFFFFFF00;  // far past the end of the file
  ArchiveReader reader;
  reader.OpenSource(std::make_unique<MemorySource>(zip.Build()));
  MemorySink sink;
  EXPECT_THROW(reader.ExtractByName("a.txt", sink), StreamReadError);
}

// Sizes and offset hold the 0xFFFFFFFF marker, while a Zip64 extra in the central record carries
// uncompressed size, compressed size and local header offset in that order. Extraction succeeds
// only if those values are read where the markers stand.
TEST(Extract, Zip64SizesAndOffsetAreUsedWhereTheMarkersStand) {
  ZipBuilder zip;
  zip.Add("pad.txt", "padding");
  auto& e = zip.Add("z.txt", "zip64 sized", 8);
  e.compressedSize = 0xFFFFFFFF;
  e.uncompressedSize = 0xFFFFFFFF;
  const Bytes data = test::RawDeflate(e.content);
  e.rawData = data;
  zip.Build();  // learn where the local header lands
  // Index 1 is used because pad.txt's header comes first.
  const int64_t local = zip.Layout().localHeaders[1];
  e.localHeaderOffset = 0xFFFFFFFF;
  e.centralExtra = test::Zip64Extra({e.content.size(), data.size(), static_cast<uint64_t>(local)});
  const Outcome out = ExtractFrom(zip.Build(), "z.txt");
  EXPECT_FALSE(out.native) << out.message;
  EXPECT_EQ(out.written, test::ToBytes("zip64 sized"));
}

}  // namespace
}  // namespace archive

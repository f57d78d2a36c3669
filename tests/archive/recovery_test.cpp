// Foreign data in front of an archive, and entries rebuilt from the local headers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "support/open_helpers.h"
#include "support/zip_builder.h"

namespace archive {
namespace {

using test::Bytes;
using test::OpenBytes;
using test::ToBytes;
using test::ZipBuilder;

// A prefix whose middle holds a bare local header signature, so that the search for entry 0's
// header must look past a candidate whose fields do not match.
Bytes ForeignData(size_t size) {
  // The filler is 'S' bytes. From offset 100 there is a local header signature and 30 zero bytes,
  // so the candidate's fields cannot match entry 0's record.
  Bytes out(size, 'S');
  // Prefixes shorter than 140 bytes are plain filler, covering the 0-byte case.
  if (size >= 140) {
    const Bytes fake = {0x50, 0x4B, 0x03, 0x04};
    std::copy(fake.begin(), fake.end(), out.begin() + 100);
    std::fill(out.begin() + 104, out.begin() + 134, 0);
  }
  return out;
}

struct PrefixCase {
  const char* name;
  size_t prefix;
  bool offsetsFromFileStart;
  std::vector<size_t> centralOrder;
  // For example, with central order {2, 1, 0} the prefix is the file position of headers[2].
  int64_t expectedPrefixLength;  // -1: local header of the first entry in central order
  int64_t expectedShift;         // added to the offsets of the non-folder entries
};

// When offsets count from the archive start, the prefix found is added to each file entry, so a
// header written at 40 behind 300 bytes reads as 340. When offsets already count from the file
// start, the prefix is measured but nothing moves. Folder records keep their written offset in
// every case. With a permuted central order, the prefix is located through the first record's
// entry.
TEST(RecoveryTest, PrefixIsFoundAndOffsetsCorrectedOnlyWhenTheyCountFromTheArchive) {
  const PrefixCase cases[] = {
      {"no foreign data", 0, false, {}, 0, 0},
      {"300 bytes in front, offsets from the archive start", 300, false, {}, 300, 300},
      {"300 bytes in front, offsets from the file start", 300, true, {}, 300, 0},
      {"prefix across a 10000-byte block boundary", 9998, false, {}, 9998, 9998},
      {"directory order differs from file order", 0, false, {2, 1, 0}, -1, 0},
      {"differing order behind foreign data", 300, false, {2, 1, 0}, -1, 300},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.prefix = ForeignData(c.prefix);
    zip.offsetsFromFileStart = c.offsetsFromFileStart;
    zip.centralOrder = c.centralOrder;
    zip.Folder("Cat");
    zip.Add("Cat/Mod.bmp", "picture", 8);
    zip.Add("Cat/Data.ini", "script");
    const Bytes bytes = zip.Build();
    const auto& headers = zip.Layout().localHeaders;
    ArchiveReader reader;
    OpenBytes(reader, bytes);
    const ArchiveDirectory& d = *reader.Directory();
    ASSERT_EQ(d.Count(), 3) << c.name;
    const size_t first = c.centralOrder.empty() ? 0 : c.centralOrder[0];
    EXPECT_EQ(d.PrefixLength, c.expectedPrefixLength < 0 ? headers[first] : c.expectedPrefixLength) << c.name;
    for (int32_t i = 0; i < d.Count(); ++i) {
      const DirectoryEntry& e = d.Entries[static_cast<size_t>(i)];
      const size_t stored = c.centralOrder.empty() ? static_cast<size_t>(i) : c.centralOrder[static_cast<size_t>(i)];
      // This is the offset the builder wrote into the record: the file position, minus the prefix
      // unless offsets count from the file start.
      const int64_t written = headers[stored] - (c.offsetsFromFileStart ? 0 : static_cast<int64_t>(c.prefix));
      const bool folder = (e.ExternalFileAttributes & 0x10) != 0;
      EXPECT_EQ(e.LocalHeaderOffset, written + (folder ? 0 : c.expectedShift)) << c.name << " entry " << e.StoredName;
    }
  }
}

TEST(RecoveryTest, Zip64OffsetsMoveWithThePrefixAndKeepTheirMarker) {
  ZipBuilder zip;
  zip.prefix = ForeignData(300);
  zip.Add("first.txt", "first");
  auto& big = zip.Add("big.bin", "pretend this is large");
  zip.Build();
  // The first Build fixes the layout. Only central fields change before the second Build, so the
  // local header positions stay the same.
  const uint64_t relative = static_cast<uint64_t>(zip.Layout().localHeaders[1] - 300);
  big.localHeaderOffset = 0xFFFFFFFF;
  big.centralExtra = test::Zip64Extra({relative});
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  const ArchiveDirectory& d = *reader.Directory();
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.PrefixLength, 300);
  // The 32-bit offset of entry 0 moves from 0 to 300. Entry 1 keeps the 0xFFFFFFFF marker, and its
  // Zip64 offset gains the 300 instead.
  EXPECT_EQ(d.Entries[0].LocalHeaderOffset, 300u);
  EXPECT_EQ(d.Entries[1].LocalHeaderOffset, 0xFFFFFFFFu);
  EXPECT_EQ(d.Entries[1].Zip64LocalHeaderOffset(), relative + 300);
}

// Zip64 writers mark both local sizes and give them in the local Zip64 extra field, also where the
// central record holds them directly: entry 0's header behind foreign data is still recognised.
TEST(RecoveryTest, PrefixIsFoundForAnEntryZeroWithZip64LocalSizes) {
  struct Case {
    const char* name;
    Bytes localExtra;
    int64_t prefixLength;
  };
  const Case cases[] = {
      {"sizes in the local Zip64 extra", test::Zip64Extra({5, 5}), 300},
      {"sizes behind another extra sub-record", [] {
         Bytes extra = test::ExtraRecord(0x5455, Bytes(5, 1));
         const Bytes zip64 = test::Zip64Extra({5, 5});
         extra.insert(extra.end(), zip64.begin(), zip64.end());
         return extra;
       }(), 300},
      {"local Zip64 sizes that differ", test::Zip64Extra({5, 6}), 0},
      {"no local Zip64 extra", {}, 0},
      {"a local Zip64 extra too short for both sizes", test::Zip64Extra({5}), 0},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.prefix = Bytes(300, 'S');
    auto& e = zip.Add("first.txt", "first");
    e.localCompressedSize = 0xFFFFFFFF;
    e.localUncompressedSize = 0xFFFFFFFF;
    e.localExtra = c.localExtra;
    ArchiveReader reader;
    OpenBytes(reader, zip.Build());
    EXPECT_EQ(reader.Directory()->PrefixLength, c.prefixLength) << c.name;
  }
}

// The header at offset 0 is taken as entry 0's despite its wrong CRC. So the prefix stays 0, and
// entry 1's matching header is not mistaken for entry 0's.
TEST(RecoveryTest, HeaderAtTheFileStartIsEntryZerosWhateverItsFields) {
  // Entry 0's local header disagrees with its record; entry 1's header would match that record.
  ZipBuilder zip;
  zip.Add("same.txt", "same").localCrc = 0x12345678;
  zip.Add("same.txt", "same");
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  const ArchiveDirectory& d = *reader.Directory();
  EXPECT_EQ(d.PrefixLength, 0);
  EXPECT_EQ(d.Entries[1].LocalHeaderOffset, zip.Layout().localHeaders[1]);
}

TEST(RecoveryTest, OffsetsAreKeptWhenTheFirstEntryWithDataLiesBehindThePrefix) {
  // Offsets count from the file start, but entry 0 (a folder) claims offset 0: the search for
  // its header ends at the real one, behind the foreign data, where the first file already lies.
  ZipBuilder zip;
  zip.prefix = ForeignData(300);
  zip.offsetsFromFileStart = true;
  zip.Folder("Cat").localHeaderOffset = 0;
  zip.Add("Cat/Data.ini", "script");
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  const ArchiveDirectory& d = *reader.Directory();
  // The prefix is still reported as 300, but offsets are left as written: entry 0 stays at 0 and
  // entry 1 at its file position.
  EXPECT_EQ(d.PrefixLength, 300);
  EXPECT_EQ(d.Entries[0].LocalHeaderOffset, 0u);
  EXPECT_EQ(d.Entries[1].LocalHeaderOffset, zip.Layout().localHeaders[1]);
}

// The CRC mismatch leaves no header that matches entry 0's record, so the prefix is 0 and offsets
// stay archive-relative, such as entry 1's position minus 300.
TEST(RecoveryTest, PrefixStaysZeroWhenEntryZerosHeaderIsNowhere) {
  ZipBuilder zip;
  zip.prefix = ForeignData(300);
  zip.Add("a.txt", "alpha").localCrc = 0x12345678;  // local header disagrees with the directory
  zip.Add("b.txt", "beta");
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  const ArchiveDirectory& d = *reader.Directory();
  EXPECT_EQ(d.PrefixLength, 0);
  EXPECT_EQ(d.Entries[1].LocalHeaderOffset, static_cast<uint32_t>(zip.Layout().localHeaders[1] - 300));
}

// With no end record to find, entries are rebuilt from a scan of the local headers. DirectoryStart
// becomes the file size, and VersionMadeBy copies VersionNeeded. The comment is dropped, and a
// data descriptor supplies CRC and sizes. Files get attribute 0x20, while names ending in '/' and
// the empty file get 0x10.
TEST(RecoveryTest, RebuiltEntriesTakeTheLocalHeaderValues) {
  ZipBuilder zip;
  auto& a = zip.Add("Cat/Mod.bmp", "picture picture picture", 8);
  a.versionNeeded = 20;
  a.flags = 0x0002;
  a.modTime = 0x1111;
  a.modDate = 0x2222;
  a.comment = "dropped";
  a.localExtra = test::ExtraRecord(0x5455, {1, 2, 3, 4, 5});
  zip.Folder("Cat/Empty");
  auto& streamed = zip.Add("Cat/Streamed.ini", "descriptor holds the sizes", 8);
  streamed.dataDescriptor = true;
  zip.Add("Cat/Zero.txt", "");
  zip.trailing = {0};  // hides the end record
  const Bytes bytes = zip.Build();
  const auto& headers = zip.Layout().localHeaders;

  ArchiveReader reader;
  OpenBytes(reader, bytes);
  const ArchiveDirectory& d = *reader.Directory();
  ASSERT_EQ(d.Count(), 4);
  EXPECT_EQ(d.DirectoryStart, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(d.PrefixLength, 0);

  const DirectoryEntry& e = d.Entries[0];
  EXPECT_EQ(e.Signature, 0x04034b50u);
  EXPECT_EQ(e.VersionMadeBy, 20);
  EXPECT_EQ(e.VersionNeeded, 20);
  EXPECT_EQ(e.Flags, 0x0002);
  EXPECT_EQ(e.CompressionMethod, 8);
  EXPECT_EQ(e.LastModFileTime, 0x1111);
  EXPECT_EQ(e.LastModFileDate, 0x2222);
  EXPECT_EQ(e.CRC, test::Crc32(ToBytes("picture picture picture")));
  EXPECT_EQ(e.CompressedSize, test::RawDeflate(ToBytes("picture picture picture")).size());
  EXPECT_EQ(e.UncompressedSize, 23u);
  EXPECT_EQ(e.FileNameLength, 11);
  // The extra field's 9 bytes (a 4-byte sub-record header plus 5 data bytes) are counted in the
  // length, but ExtraFields comes back empty.
  EXPECT_EQ(e.ExtraFieldLength, 9);
  EXPECT_TRUE(e.ExtraFields().empty());
  EXPECT_EQ(e.FileCommentLength, 0);
  EXPECT_TRUE(e.Comment().empty());
  EXPECT_EQ(e.ExternalFileAttributes, 0x20u);
  EXPECT_EQ(e.LocalHeaderOffset, headers[0]);

  EXPECT_EQ(d.Entries[1].StoredName, "Cat/Empty/");
  EXPECT_EQ(d.Entries[1].ExternalFileAttributes, 0x10u);

  const DirectoryEntry& s = d.Entries[2];
  EXPECT_EQ(s.Flags & 0x0008, 0x0008);
  EXPECT_EQ(s.ExternalFileAttributes, 0x20u);
  EXPECT_EQ(s.CRC, test::Crc32(ToBytes("descriptor holds the sizes")));
  EXPECT_EQ(s.CompressedSize, test::RawDeflate(ToBytes("descriptor holds the sizes")).size());
  EXPECT_EQ(s.UncompressedSize, 26u);

  EXPECT_EQ(d.Entries[3].StoredName, "Cat/Zero.txt");
  EXPECT_EQ(d.Entries[3].ExternalFileAttributes, 0x10u);
  ASSERT_EQ(d.Names.Count(), 4);
  // The rebuilt names go into the name index lower-cased, just as for central records.
  EXPECT_EQ(d.Names.Slot(2), "cat/streamed.ini");
}

// A header is kept only when its extra field is at most 260 bytes and its compressed size is below
// the file size. A rejected header is left out, and the scan still reaches "last.txt".
TEST(RecoveryTest, RebuildSkipsImplausibleHeaders) {
  struct Case {
    const char* name;
    std::function<void(test::ZipEntry&, uint32_t fileSize)> change;
    bool kept;
  };
  const Case cases[] = {
      {"plain header", [](test::ZipEntry&, uint32_t) {}, true},
      {"extra field of 260 bytes", [](test::ZipEntry& e, uint32_t) { e.localExtra = Bytes(260, 0); }, true},
      {"extra field of 261 bytes", [](test::ZipEntry& e, uint32_t) { e.localExtra = Bytes(261, 0); }, false},
      {"compressed size one below the file size", [](test::ZipEntry& e, uint32_t n) { e.localCompressedSize = n - 1; }, true},
      {"compressed size equal to the file size", [](test::ZipEntry& e, uint32_t n) { e.localCompressedSize = n; }, false},
      {"compressed size near 2^32", [](test::ZipEntry& e, uint32_t) { e.localCompressedSize = 0xFFFFFFF0; }, false},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.Add("first.txt", "one");
    zip.Add("middle.txt", "two");
    zip.Add("last.txt", "three");
    zip.trailing = {0};
    c.change(zip.Entry(1), static_cast<uint32_t>(zip.Build().size()));  // sizes do not move the layout
    ArchiveReader reader;
    OpenBytes(reader, zip.Build());
    const ArchiveDirectory& d = *reader.Directory();
    ASSERT_EQ(d.Count(), c.kept ? 3 : 2) << c.name;
    EXPECT_EQ(d.Entries[c.kept ? 2 : 1].StoredName, "last.txt") << c.name;
  }
}

// A signature inside an accepted header's name or extra field belongs to that header; one inside
// a rejected header's name is still looked at.
TEST(RecoveryTest, RebuildGoesOnBehindAnAcceptedHeadersNameAndExtraField) {
  // Thirty bytes: the signature plus zero fields, so its name length is 0.
  Bytes innerHeader = {0x50, 0x4B, 0x03, 0x04};
  innerHeader.resize(30, 0);  // all fields 0: a plausible header with an empty name
  const std::string innerText(innerHeader.begin(), innerHeader.end());
  struct Case {
    const char* name;
    std::function<void(test::ZipEntry&)> change;
    std::vector<std::string> names;
  };
  // An accepted header's name and extra field are skipped, so the inner signature is never read.
  // The stored name stops at the first zero byte and keeps only "oddPK\x03\x04". The rejected
  // header's name is scanned, which turns up the inner header with its empty name.
  const Case cases[] = {
      {"a header inside the name", [&](test::ZipEntry& e) { e.name = "odd" + innerText; },
       {"first.txt", "oddPK\x03\x04", "last.txt"}},
      {"a header inside the extra field", [&](test::ZipEntry& e) { e.localExtra = innerHeader; },
       {"first.txt", "middle.txt", "last.txt"}},
      {"a header inside the name of a rejected header",
       [&](test::ZipEntry& e) {
         e.name = "odd" + innerText;
         e.localExtra = Bytes(261, 0);
       },
       {"first.txt", "", "last.txt"}},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.Add("first.txt", "one");
    zip.Add("middle.txt", "two");
    zip.Add("last.txt", "three");
    zip.trailing = {0};
    // Without central records: their copies of the names would hold the signature as well.
    for (size_t i = 0; i < 3; ++i) zip.Entry(i).writeCentral = false;
    c.change(zip.Entry(1));
    ArchiveReader reader;
    OpenBytes(reader, zip.Build());
    std::vector<std::string> names;
    for (const DirectoryEntry& e : reader.Directory()->Entries) names.emplace_back(e.StoredName);
    EXPECT_EQ(names, c.names) << c.name;
  }
}

// The scan does not skip entry data. So the local header of the inner archive, stored uncompressed
// inside outer.zip, becomes an entry between the outer two.
TEST(RecoveryTest, RebuildAlsoFindsTheHeadersOfAStoredArchiveInsideAnEntry) {
  ZipBuilder inner;
  inner.Add("inner.txt", "nested");
  const Bytes nested = inner.Build();
  ZipBuilder zip;
  zip.Add("outer.zip").content = nested;
  zip.Add("after.txt", "after");
  zip.trailing = {0};
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  const ArchiveDirectory& d = *reader.Directory();
  ASSERT_EQ(d.Count(), 3);
  EXPECT_EQ(d.Entries[0].StoredName, "outer.zip");
  EXPECT_EQ(d.Entries[1].StoredName, "inner.txt");
  EXPECT_EQ(d.Entries[2].StoredName, "after.txt");
}

// The 65533-byte prefix puts the signature across the end of the first 65535-byte block. The tail
// header declares a 50-byte name with only 2 bytes left. It is kept with FileNameLength 50, an
// empty name and the folder attribute.
TEST(RecoveryTest, RebuildFindsHeadersAcrossBlockBoundariesAndNamesCutByTheEnd) {
  ZipBuilder zip;
  zip.prefix = Bytes(65533, 'S');  // the signature straddles the first 65535-byte block's end
  zip.Add("far.txt", "far away");
  zip.trailing = {0};
  Bytes bytes = zip.Build();
  // A last header whose name would run past the end of the file.
  const Bytes tail = {0x50, 0x4B, 0x03, 0x04, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0,    0,    0,    0,    0,  0, 50, 0, 0, 0, 'a', 'b'};
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  ArchiveReader reader;
  OpenBytes(reader, bytes);
  const ArchiveDirectory& d = *reader.Directory();
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.Entries[0].StoredName, "far.txt");
  EXPECT_EQ(d.Entries[0].LocalHeaderOffset, 65533u);
  EXPECT_EQ(d.Entries[1].FileNameLength, 50);
  EXPECT_TRUE(d.Entries[1].StoredName.empty());
  EXPECT_EQ(d.Entries[1].ExternalFileAttributes, 0x10u);
}

// With no complete 30-byte local header anywhere, and no end record found (one trailing byte hides
// it), every case throws 35. The file stream stays held until Close.
TEST(RecoveryTest, FilesWithoutLocalHeaderAreInvalid) {
  Bytes almost = {0x50, 0x4B, 0x03, 0x04};
  almost.resize(29, 0);  // one byte short of a local header
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"10-byte file", Bytes(10, 'x')},
      {"text file", ToBytes(std::string(5000, 't') + "\r\nno archive here\r\n")},
      {"signature 29 bytes before the end", almost},
      {"end record alone with one trailing byte", [] { Bytes b = test::EndRecordBytes(0, 0, 0, 0); b.push_back(0); return b; }()},
  };
  for (const auto& c : cases) {
    ArchiveReader reader;
    try {
      OpenBytes(reader, c.bytes);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.NativeError(), 35) << c.name;
      EXPECT_STREQ(e.what(), "Invalid archive file. - Native error: 00035") << c.name;
    }
    EXPECT_FALSE(reader.IsOpen()) << c.name;
    EXPECT_NE(reader.ArchiveStream(), nullptr) << c.name << ": the file stays open until Close";
  }
}

}  // namespace
}  // namespace archive

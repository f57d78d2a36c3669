// Reading the central directory: the end record search, records, names, extra fields, Zip64.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/runtime_errors.h"
#include "support/open_helpers.h"
#include "support/zip_builder.h"

namespace archive {
namespace {

using test::Bytes;
using test::OpenBytes;
using test::ToBytes;
using test::ZipBuilder;

// Every fixed field of the first central record is read back as stored. Method 8 is deflate, so
// the compressed size is compared with the raw deflate output of the same text.
TEST(DirectoryTest, ReadsRecordsInDirectoryOrderWithTheirStoredValues) {
  ZipBuilder zip;
  auto& first = zip.Add("Cat/Mod/Mod.bmp", "picture bytes, picture bytes, picture bytes", 8);
  first.versionMadeBy = 0x031E;
  first.flags = 0x0002;
  first.modTime = 0x1234;
  first.modDate = 0x5678;
  first.internalAttributes = 1;
  first.externalAttributes = 0x81A40020;
  first.comment = "first comment";
  zip.Add("Cat/Mod/Data.ini", "1\r\n2\r\n");
  zip.Folder("Cat/Mod");
  const Bytes bytes = zip.Build();

  ArchiveReader reader;
  OpenBytes(reader, bytes);
  ASSERT_TRUE(reader.IsOpen());
  const ArchiveDirectory& d = *reader.Directory();
  // The Folder call adds the third record, after the two files.
  ASSERT_EQ(d.Count(), 3);
  const DirectoryEntry& e = d.Entries[0];
  EXPECT_EQ(e.Signature, DirectoryEntry::kSignature);
  EXPECT_EQ(e.VersionMadeBy, 0x031E);
  EXPECT_EQ(e.VersionNeeded, 20);
  EXPECT_EQ(e.Flags, 0x0002);
  EXPECT_EQ(e.CompressionMethod, 8);
  EXPECT_EQ(e.LastModFileTime, 0x1234);
  EXPECT_EQ(e.LastModFileDate, 0x5678);
  EXPECT_EQ(e.CRC, test::Crc32(ToBytes("picture bytes, picture bytes, picture bytes")));
  EXPECT_EQ(e.CompressedSize, test::RawDeflate(ToBytes("picture bytes, picture bytes, picture bytes")).size());
  // 43 is the text's length: three 13-byte "picture bytes" plus two ", " separators.
  EXPECT_EQ(e.UncompressedSize, 43u);
  // 15 is the length of "Cat/Mod/Mod.bmp" (4 + 4 + 7), and 13 is the length of "first comment".
  EXPECT_EQ(e.FileNameLength, 15);
  EXPECT_EQ(e.FileCommentLength, 13);
  EXPECT_EQ(e.InternalFileAttributes, 1);
  EXPECT_EQ(e.ExternalFileAttributes, 0x81A40020u);
  EXPECT_EQ(e.LocalHeaderOffset, 0u);
  EXPECT_EQ(e.Comment(), "first comment");
  EXPECT_FALSE(e.HasZip64);
  EXPECT_EQ(d.Entries[1].StoredName, "Cat/Mod/Data.ini");
  EXPECT_EQ(d.Entries[1].LocalHeaderOffset, zip.Layout().localHeaders[1]);
  // Folder("Cat/Mod") is stored with a trailing slash and external attributes 0x10.
  EXPECT_EQ(d.Entries[2].StoredName, "Cat/Mod/");
  EXPECT_EQ(d.Entries[2].ExternalFileAttributes, 0x10u);
  ASSERT_EQ(d.Names.Count(), 3);
  // Names holds the lower-cased form of each stored name, in directory order.
  EXPECT_EQ(d.Names.Slot(0), "cat/mod/mod.bmp");
  EXPECT_EQ(d.DirectoryStart, zip.Layout().directoryStart);
  EXPECT_EQ(d.PrefixLength, 0);
  EXPECT_FALSE(d.IsZip64);
  EXPECT_TRUE(d.GlobalComment.empty());
  // With no global comment the end record is the file's last 22 bytes, and EndRecord keeps a raw
  // copy of them.
  EXPECT_TRUE(std::equal(d.EndRecord.begin(), d.EndRecord.end(), bytes.end() - 22));
}

// How the end record search copes with comments, trailing bytes and fake records.
struct EndCase {
  // commentLength overrides the stored comment length (nullopt stores the real length); trailing
  // bytes follow the comment; reconstructed says no end record should be accepted.
  const char* name;
  Bytes comment;
  std::optional<uint16_t> commentLength;
  Bytes trailing;
  bool reconstructed;
  std::string globalComment;
};

// An end record is taken only if its comment length reaches exactly the file end. A stray byte or
// a length off by one leaves none, so the directory is rebuilt from local headers and entry
// comments are lost. 65535 is the largest length 16 bits can state.
TEST(DirectoryTest, EndRecordIsTheLastWhoseCommentReachesTheEnd) {
  // The fake record is followed by exactly the three bytes "xyz" and lies after the real one. The
  // expected global comment "xyz" shows that the later record is the one used.
  const Bytes fake = test::EndRecordBytes(0, 0, 0, 3);
  Bytes fakeComment = ToBytes("abc");
  fakeComment.insert(fakeComment.end(), fake.begin(), fake.end());
  fakeComment.insert(fakeComment.end(), {'x', 'y', 'z'});
  const EndCase cases[] = {
      {"no comment", {}, std::nullopt, {}, false, ""},
      {"short comment", ToBytes("module library"), std::nullopt, {}, false, "module library"},
      {"40000-byte comment", Bytes(40000, 'c'), std::nullopt, {}, false, std::string(40000, 'c')},
      {"65535-byte comment", Bytes(65535, 'm'), std::nullopt, {}, false, std::string(65535, 'm')},
      {"one trailing byte", {}, std::nullopt, {0}, true, ""},
      {"comment length one too large", ToBytes("abc"), 4, {}, true, ""},
      {"comment length one too small", ToBytes("abc"), 2, {}, true, ""},
      {"fake end record inside the comment wins", fakeComment, std::nullopt, {}, false, "xyz"},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.Add("a.txt", "alpha").comment = "entry comment";
    zip.Add("b.txt", "beta");
    zip.comment = c.comment;
    zip.commentLength = c.commentLength;
    zip.trailing = c.trailing;
    const Bytes bytes = zip.Build();
    ArchiveReader reader;
    OpenBytes(reader, bytes);
    const ArchiveDirectory& d = *reader.Directory();
    EXPECT_EQ(d.GlobalComment, c.globalComment) << c.name;
    if (c.reconstructed) {
      ASSERT_EQ(d.Count(), 2) << c.name;
      EXPECT_TRUE(d.Entries[0].Comment().empty()) << c.name;
      // A rebuilt directory sets DirectoryStart to the file size and leaves EndRecord all zeros.
      EXPECT_EQ(d.DirectoryStart, static_cast<int64_t>(bytes.size())) << c.name;
      EXPECT_EQ(d.EndRecord, decltype(d.EndRecord){}) << c.name;
    } else if (c.globalComment == "xyz") {
      // The fake record declares no entries. Everything before it counts as prefix: the file size
      // minus its 22 bytes and its 3-byte comment gives size - 25.
      EXPECT_EQ(d.Count(), 0) << c.name;
      EXPECT_EQ(d.PrefixLength, static_cast<int64_t>(bytes.size()) - 25) << c.name;
    } else {
      ASSERT_EQ(d.Count(), 2) << c.name;
      EXPECT_EQ(d.Entries[0].Comment(), "entry comment") << c.name;
      EXPECT_EQ(d.DirectoryStart, zip.Layout().directoryStart) << c.name;
    }
  }
}

// With 100 foreign bytes in front of an empty archive, PrefixLength is 100 while DirectoryStart
// keeps the stored offset 0 rather than the file position.
TEST(DirectoryTest, EmptyArchiveOpensWithPrefixAtItsEndRecord) {
  ZipBuilder zip;
  zip.prefix = Bytes(100, 'S');
  const Bytes bytes = zip.Build();
  ArchiveReader reader;
  OpenBytes(reader, bytes);
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.Directory()->Count(), 0);
  EXPECT_EQ(reader.Directory()->PrefixLength, 100);
  EXPECT_EQ(reader.Directory()->DirectoryStart, 0);
}

struct NameCase {
  const char* name;
  std::string stored;
  bool oem;
  std::string expected;
};

// Names stop at the first zero byte, and OEMFileNames switches the code page conversion. Reading
// the comment correctly shows the reader still skips the full stored name length.
TEST(DirectoryTest, NamesAreCutAtZeroAndConvertedFromCp866) {
  const NameCase cases[] = {
      {"cp866 word becomes cp1251", "\x9D\xAA\xE0\xA0\xAD", true, "\xDD\xEA\xF0\xE0\xED"},
      {"conversion off keeps bytes", "\x9D\xAA\xE0\xA0\xAD", false, "\x9D\xAA\xE0\xA0\xAD"},
      {"yo and no-break space", "\xF0\xF1\xFF", true, "\xA8\xB8\xA0"},
      {"box drawing falls back to ascii", "\xB3\xC4\xC5\xDB", true, "|-+#"},
      {"ascii unchanged", "Cat/Mod/Data.ini", true, "Cat/Mod/Data.ini"},
      {"zero byte cuts the name", std::string("ab\0cd", 5), true, "ab"},
      {"leading zero gives an empty name", std::string("\0abc", 4), true, ""},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.Add(c.stored, "data").comment = "after the name";
    zip.Add("next.txt", "n");
    ArchiveReader reader;
    reader.Options.OEMFileNames = c.oem;
    OpenBytes(reader, zip.Build());
    const ArchiveDirectory& d = *reader.Directory();
    ASSERT_EQ(d.Count(), 2) << c.name;
    EXPECT_EQ(d.Entries[0].StoredName, c.expected) << c.name;
    // FileNameLength keeps the stored length, so "ab\0cd" gives 5 while StoredName is "ab".
    EXPECT_EQ(d.Entries[0].FileNameLength, c.stored.size()) << c.name;
    EXPECT_EQ(d.Entries[0].Comment(), "after the name") << c.name;
    EXPECT_EQ(d.Entries[1].StoredName, "next.txt") << c.name;
  }
}

// The reader is left at its default options, so conversion is on by default. 32 upper and 32 lower
// bytes must map in order onto the runs starting at 0xC0 and 0xE0.
TEST(DirectoryTest, EveryCp866ByteHasACp1251Form) {
  // Lower case and upper case Cyrillic letters of both code pages lie in the same order.
  std::string upper, lower;
  for (int c = 0x80; c <= 0x9F; ++c) upper += static_cast<char>(c);
  for (int c = 0xA0; c <= 0xAF; ++c) lower += static_cast<char>(c);
  for (int c = 0xE0; c <= 0xEF; ++c) lower += static_cast<char>(c);
  ZipBuilder zip;
  zip.Add(upper);
  zip.Add(lower);
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  const auto& e = reader.Directory()->Entries;
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(e[0].StoredName[i]), 0xC0 + i);
    EXPECT_EQ(static_cast<uint8_t>(e[1].StoredName[i]), 0xE0 + i);
  }
}

// A 0xFFFFFFFF size or offset, or a 0xFFFF disk, marks a field whose real value sits in the Zip64
// extra record. The zip* members are the values expected from that record, and 0 means nothing was
// taken.
struct ExtraCase {
  const char* name;
  Bytes extra;
  uint32_t compressed, uncompressed, offset;
  uint16_t disk;
  std::vector<std::pair<uint16_t, Bytes>> subRecords;  // HeaderId, Data
  bool hasZip64;
  uint64_t zipUncompressed, zipCompressed, zipOffset;
  uint32_t zipDisk;
};

// Little-endian, least significant byte first, so 1 gives 01 followed by seven zeros.
Bytes Le64(uint64_t v) {
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Zip64 values are taken in order (uncompressed, compressed, offset, disk), one for each marked
// header field. So with only compressed marked, the first 8 bytes go to compressed. The disk value
// is read from two bytes: {9,0,7,0} gives 9, not 0x00070009.
TEST(DirectoryTest, ExtraFieldsAreSplitClampedAndTheirZip64ValuesTaken) {
  const uint32_t m = 0xFFFFFFFF;
  const Bytes v1 = Le64(0x1122334455667788);
  const ExtraCase cases[] = {
      {"uncompressed marker takes the first value", test::Zip64Extra({0x1122334455667788}), 4, m, 0, 0,
       {{1, v1}}, true, 0x1122334455667788, 0, 0, 0},
      {"compressed marker alone takes the first value", test::Zip64Extra({0x1122334455667788}), m, 4, 0, 0,
       {{1, v1}}, true, 0, 0x1122334455667788, 0, 0},
      {"all markers in order with a 2-byte disk", test::Zip64Extra({1, 2, 3}, 0x00070009), m, m, m, 0xFFFF,
       {{1, Concat({Le64(1), Le64(2), Le64(3), {9, 0, 7, 0}})}},
       true, 1, 2, 3, 9},
      {"value that does not fit is skipped", test::ExtraRecord(1, Bytes(6, 0xAB)), m, m, 0, 0,
       {{1, Bytes(6, 0xAB)}}, true, 0, 0, 0, 0},
      {"no marker takes nothing but still flags zip64", test::Zip64Extra({5, 6}), 1, 2, 0, 0,
       {{1, Concat({Le64(5), Le64(6)})}},
       true, 0, 0, 0, 0},
      {"other ids stay raw", test::ExtraRecord(0x5455, {1, 2, 3, 4, 5}), m, m, 0, 0,
       {{0x5455, {1, 2, 3, 4, 5}}}, false, 0, 0, 0, 0},
      {"declared size clamped to the field", test::ExtraRecord(0x7075, {0xAA, 0xBB}, 100), 1, 1, 0, 0,
       {{0x7075, {0xAA, 0xBB}}}, false, 0, 0, 0, 0},
      {"header cut short by the field", Bytes{0x01, 0x00}, 1, 1, 0, 0, {{1, {}}}, true, 0, 0, 0, 0},
      {"two records", Concat({test::ExtraRecord(0x000A, {7}), test::Zip64Extra({9})}),
       1, m, 0, 0, {{0x000A, {7}}, {1, Le64(9)}}, true, 9, 0, 0, 0},
  };
  // The cases also cover records that hold too few bytes for a value (nothing taken, yet id 1
  // still sets HasZip64), declared sizes clamped to the bytes present (100 becomes 2), and a bare
  // 2-byte id giving an empty record.
  for (const auto& c : cases) {
    ZipBuilder zip;
    auto& e = zip.Add("entry.bin", "content");
    e.centralExtra = c.extra;
    e.compressedSize = c.compressed;
    e.uncompressedSize = c.uncompressed;
    e.localHeaderOffset = c.offset;
    e.diskNumberStart = c.disk;
    e.comment = "comment follows";
    zip.Add("second.bin", "x");
    ArchiveReader reader;
    OpenBytes(reader, zip.Build());
    const ArchiveDirectory& d = *reader.Directory();
    ASSERT_EQ(d.Count(), 2) << c.name;
    const DirectoryEntry& got = d.Entries[0];
    ASSERT_EQ(got.ExtraFields().size(), c.subRecords.size()) << c.name;
    for (size_t i = 0; i < c.subRecords.size(); ++i) {
      EXPECT_EQ(got.ExtraFields()[i].HeaderId, c.subRecords[i].first) << c.name;
      EXPECT_EQ(got.ExtraFields()[i].DataSize, c.subRecords[i].second.size()) << c.name;
      EXPECT_EQ(got.ExtraFields()[i].Data, c.subRecords[i].second) << c.name;
    }
    // ExtraFieldLength stays the raw stored length, and the comment after the field still reads
    // correctly. Together they show the reader skips the whole field by that length, whatever
    // happens inside it.
    EXPECT_EQ(got.ExtraFieldLength, c.extra.size()) << c.name;
    EXPECT_EQ(got.HasZip64, c.hasZip64) << c.name;
    EXPECT_EQ(got.Zip64UncompressedSize(), c.zipUncompressed) << c.name;
    EXPECT_EQ(got.Zip64CompressedSize(), c.zipCompressed) << c.name;
    EXPECT_EQ(got.Zip64LocalHeaderOffset(), c.zipOffset) << c.name;
    EXPECT_EQ(got.Zip64DiskNumberStart(), c.zipDisk) << c.name;
    EXPECT_EQ(got.Comment(), "comment follows") << c.name;
    EXPECT_EQ(d.Entries[1].StoredName, "second.bin") << c.name;
  }
}

// Marker values in the end record's count, size and offset make the reader take them from the
// Zip64 end record. Both raw copies start with their signatures, whose first byte is 'P' and whose
// locator fourth byte is 0x07.
TEST(DirectoryTest, Zip64EndRecordGivesCountAndDirectorySize) {
  ZipBuilder zip;
  zip.Add("one.txt", "1");
  zip.Add("two.txt", "22");
  zip.Add("three.txt", "333");
  zip.zip64 = true;
  zip.endEntries = 0xFFFF;
  zip.endDirectorySize = 0xFFFFFFFF;
  zip.endDirectoryOffset = 0xFFFFFFFF;
  const Bytes bytes = zip.Build();
  ArchiveReader reader;
  OpenBytes(reader, bytes);
  const ArchiveDirectory& d = *reader.Directory();
  EXPECT_TRUE(d.IsZip64);
  ASSERT_EQ(d.Count(), 3);
  EXPECT_EQ(d.Entries[2].StoredName, "three.txt");
  EXPECT_EQ(d.Entries[2].Comment(), "");
  EXPECT_EQ(d.DirectoryStart, zip.Layout().directoryStart);
  EXPECT_EQ(d.Zip64EndRecord[0], 0x50);
  EXPECT_EQ(d.Zip64Locator[3], 0x07);
  EXPECT_EQ(d.PrefixLength, 0);
}

// 2^32 + 2 keeps its low 32 bits, giving 2. The surviving entry comment shows the directory was
// read as stored, not rebuilt.
TEST(DirectoryTest, Zip64CountKeepsOnlyItsLow32Bits) {
  ZipBuilder zip;
  zip.Add("one.txt", "1").comment = "kept";
  zip.Add("two.txt", "22");
  zip.zip64 = true;
  zip.zip64Entries = 0x100000000ull + 2;
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  ASSERT_EQ(reader.Directory()->Count(), 2);
  EXPECT_EQ(reader.Directory()->Entries[0].Comment(), "kept");
}

// Missing in front of the locator as well, with an end record that needs Zip64 values (a marker
// count): the open fails.
TEST(DirectoryTest, Zip64RecordsThatCannotBeFoundFailTheOpen) {
  // native 0 means a StreamReadError is expected instead of an ArchiveError with that native code.
  struct Case {
    const char* name;
    std::function<void(ZipBuilder&)> damage;
    int32_t native;  // 0: StreamReadError
  };
  // Offset 0 lands on a local header, so the record is not found (error 40). The other offsets
  // lead to a read past the data: from 120, the 56 bytes needed run beyond the 142-byte file.
  const Case cases[] = {
      {"locator points at no zip64 end record", [](ZipBuilder& z) { z.zip64LocatorOffset = 0; }, 40},
      {"locator points past the file", [](ZipBuilder& z) { z.zip64LocatorOffset = 1u << 30; }, 0},
      {"locator points into the last bytes", [](ZipBuilder& z) { z.zip64LocatorOffset = 120; }, 0},
      {"locator offset with the top bit set", [](ZipBuilder& z) { z.zip64LocatorOffset = 0x8000000000000000ull; }, 0},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.Add("one.txt", std::string(10, 'x'));
    zip.zip64 = true;
    // No Zip64 end record is written anywhere, so the search in front of the locator fails too.
    // The 0xFFFF count makes Zip64 values necessary, so the open cannot fall back to the plain end
    // record.
    zip.writeZip64EndRecord = false;
    zip.endEntries = 0xFFFF;
    c.damage(zip);
    const Bytes bytes = zip.Build();
    // 142 = local header 30 + name 7 + data 10, central record 46 + 7, locator 20, end record 22.
    // The locator therefore sits at 100 and the end record at 120.
    ASSERT_EQ(bytes.size(), 142u);
    ArchiveReader reader;
    if (c.native == 0) {
      EXPECT_THROW(OpenBytes(reader, bytes), StreamReadError) << c.name;
    } else {
      try {
        OpenBytes(reader, bytes);
        ADD_FAILURE() << c.name << ": no error";
      } catch (const ArchiveError& e) {
        EXPECT_EQ(e.NativeError(), c.native) << c.name;
        EXPECT_STREQ(e.what(), "Cannot find Zip64 directory end record - Native error: 00040") << c.name;
      }
    }
    // Half-open: the stream and the directory stay until Close.
    EXPECT_FALSE(reader.IsOpen()) << c.name;
    EXPECT_NE(reader.ArchiveStream(), nullptr) << c.name;
    EXPECT_NE(reader.Directory(), nullptr) << c.name;
    reader.Close();
    EXPECT_EQ(reader.ArchiveStream(), nullptr) << c.name;
  }
}

// The empty case is the 56-byte Zip64 end record, then the 20-byte locator, then the 22-byte end
// record, with nothing else.
TEST(DirectoryTest, Zip64EndRecordMustFitInFrontOfTheLocator) {
  // An empty Zip64 archive: its Zip64 end record fills the 56 bytes in front of the locator.
  ZipBuilder empty;
  empty.zip64 = true;
  ArchiveReader reader;
  OpenBytes(reader, empty.Build());
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_TRUE(reader.Directory()->IsZip64);
  EXPECT_EQ(reader.Directory()->Count(), 0);

  // Less room than that: refused even though the locator points at a valid record elsewhere.
  ZipBuilder cramped;
  cramped.prefix = Bytes(30, 'S');
  cramped.zip64 = true;
  cramped.writeZip64EndRecord = false;
  // The valid record is placed in the end record's comment at 30 + 20 + 22 = 72, after the
  // locator. Only 30 bytes lie in front of the locator, fewer than 56, so error 40 follows.
  cramped.comment = test::Zip64EndRecordBytes(0, 0, 0);
  cramped.zip64LocatorOffset = 30 + 20 + 22;  // the comment
  cramped.endEntries = 0xFFFF;                 // a marker: the archive cannot be read without Zip64
  ArchiveReader other;
  try {
    OpenBytes(other, cramped.Build());
    ADD_FAILURE() << "no error";
  } catch (const ArchiveError& e) {
    EXPECT_EQ(e.NativeError(), 40);
  }
}

// 65535 zeroed 46-byte slots make the stated size plausible. Still, a 0xFFFF count without Zip64
// forces a rebuild, and DirectoryStart equal to the file size proves it.
TEST(DirectoryTest, MarkerCountWithoutZip64IsRebuiltEvenWhenTheDirectoryCouldHoldIt) {
  ZipBuilder zip;
  zip.Add("a.txt", "alpha");
  zip.Add("b.txt", "beta");
  zip.beforeEnd = Bytes(size_t{0xFFFF} * 46, 0);  // room for 65535 all-zero records
  zip.endEntries = 0xFFFF;
  zip.endDirectorySize = 0xFFFF * 46;
  const Bytes bytes = zip.Build();
  ArchiveReader reader;
  OpenBytes(reader, bytes);
  const ArchiveDirectory& d = *reader.Directory();
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.Entries[1].StoredName, "b.txt");
  EXPECT_EQ(d.DirectoryStart, static_cast<int64_t>(bytes.size()));
}

// Directories whose claims cannot be right are reconstructed from the local headers instead.
TEST(DirectoryTest, UnusableDirectoriesAreRebuiltFromLocalHeaders) {
  struct Case {
    const char* name;
    std::function<void(ZipBuilder&)> damage;
  };
  // Each case states something the file cannot bear out. Examples are 60000 records needing at
  // least 60000 × 46 bytes, a size larger than the file, a gap before the end record that breaks
  // directory start plus size meeting it, and a name past the end.
  const Case cases[] = {
      {"total entries 0xFFFF without zip64", [](ZipBuilder& z) { z.endEntries = 0xFFFF; }},
      {"more entries than the directory can hold", [](ZipBuilder& z) { z.endEntries = 60000; }},
      {"directory size larger than the file", [](ZipBuilder& z) { z.endDirectorySize = 0x7FFFFFFF; }},
      {"zip64 count of 2^32-1", [](ZipBuilder& z) { z.zip64 = true; z.zip64Entries = 0xFFFFFFFF; }},
      {"zip64 directory size of 2^63", [](ZipBuilder& z) { z.zip64 = true; z.zip64DirectorySize = 1ull << 63; }},
      {"bytes between the directory and the end record", [](ZipBuilder& z) { z.beforeEnd = Bytes(46, 0x11); }},
      {"name running past the end of the file",
       [](ZipBuilder& z) { z.Add("last.txt", "z").centralNameLength = 60000; }},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.Add("a.txt", "alpha").comment = "lost in the rebuild";
    zip.Add("b.txt", "beta");
    c.damage(zip);
    const Bytes bytes = zip.Build();
    ArchiveReader reader;
    OpenBytes(reader, bytes);
    const ArchiveDirectory& d = *reader.Directory();
    // At least 2, because the name-length case adds a third entry, "last.txt".
    ASSERT_GE(d.Count(), 2) << c.name;
    EXPECT_EQ(d.Entries[0].StoredName, "a.txt") << c.name;
    EXPECT_EQ(d.Entries[1].StoredName, "b.txt") << c.name;
    EXPECT_TRUE(d.Entries[0].Comment().empty()) << c.name;
    EXPECT_EQ(d.DirectoryStart, static_cast<int64_t>(bytes.size())) << c.name;
    // The rebuild fills Names again, so it matches the rebuilt entry count.
    EXPECT_EQ(d.Names.Count(), d.Count()) << c.name;
  }
}

TEST(DirectoryTest, ARecordWithoutItsSignatureMakesTheDirectoryRebuiltFromLocalHeaders) {
  ZipBuilder zip;
  zip.Add("a.txt", "alpha");
  zip.Add("b.txt", "beta").comment = "only in the central record";
  Bytes bytes = zip.Build();
  // The first record is 46 fixed bytes plus the 5-byte "a.txt", so this byte is the second
  // record's first byte.
  bytes[static_cast<size_t>(zip.Layout().directoryStart) + 46 + 5] = 'X';  // the second record's signature
  ArchiveReader reader;
  OpenBytes(reader, bytes);
  const ArchiveDirectory& d = *reader.Directory();
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.Entries[1].StoredName, "b.txt");
  // Rebuilt entries come from local headers, so they carry the local file header signature and no
  // central comment.
  EXPECT_EQ(d.Entries[0].Signature, 0x04034b50u);
  EXPECT_EQ(d.Entries[1].Comment(), "");
  EXPECT_EQ(d.DirectoryStart, static_cast<int64_t>(bytes.size()));
}

// A locator in front of the end record whose Zip64 end record is not at its stored offset.
TEST(DirectoryTest, Zip64EndRecordAwayFromItsStoredOffsetIsFoundInFrontOfTheLocator) {
  struct Case {
    const char* name;
    std::function<void(ZipBuilder&)> change;
  };
  // In every case the stored locator offset is wrong for the file, by foreign prefix bytes, 0, a
  // value past the end, or a 77-byte shift. The record must be found in the 56 bytes in front of
  // the locator.
  const Case cases[] = {
      {"foreign data in front (offsets count from the archive)", [](ZipBuilder& z) { z.prefix = Bytes(300, 'S'); }},
      {"foreign data in front (offsets count from the file)",
       [](ZipBuilder& z) {
         z.prefix = Bytes(300, 'S');
         z.offsetsFromFileStart = true;
       }},
      {"stored offset 0", [](ZipBuilder& z) { z.zip64LocatorOffset = 0; }},
      {"stored offset past the file", [](ZipBuilder& z) { z.zip64LocatorOffset = 1u << 30; }},
      {"marker count in the end record", [](ZipBuilder& z) {
         z.prefix = Bytes(77, 'S');
         z.endEntries = 0xFFFF;
       }},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.Add("one.txt", "first");
    zip.Add("two.txt", "second entry");
    zip.zip64 = true;
    c.change(zip);
    ArchiveReader reader;
    OpenBytes(reader, zip.Build());
    const ArchiveDirectory& d = *reader.Directory();
    EXPECT_TRUE(d.IsZip64) << c.name;
    EXPECT_EQ(d.DirectoryStart, zip.Layout().directoryStart) << c.name;
    ASSERT_EQ(d.Count(), 2) << c.name;
    // Extracting by name checks that data offsets resolve too, not only the directory.
    MemorySink sink;
    reader.ExtractByName("two.txt", sink);
    EXPECT_EQ(sink.Data(), test::ToBytes("second entry")) << c.name;
  }
}

// The 20 bytes in front of the end record begin with the locator's signature, but no Zip64 end
// record exists and the end record carries no marker: a plain archive, read as one.
TEST(DirectoryTest, LocatorSignatureWithoutZip64RecordsReadsThePlainArchive) {
  struct Case {
    const char* name;
    std::function<void(ZipBuilder&)> plant;
  };
  // 4 signature bytes plus 16 characters make 20 bytes, a locator's size. Ending the last name or
  // comment, it sits right before the end record.
  const std::string tail = std::string("PK\x06\x07", 4) + "0123456789abcdef";
  const Case cases[] = {
      {"in the last name", [&](ZipBuilder& z) { z.Add("odd" + tail, "named oddly"); }},
      {"in the last comment", [&](ZipBuilder& z) { z.Add("odd.txt", "named oddly").comment = tail; }},
      {"as a stray locator whose record is nowhere", [&](ZipBuilder& z) {
         z.Add("odd.txt", "named oddly");
         z.beforeEnd = Bytes(tail.begin(), tail.end());
         // Two 46-byte records with 7-byte names plus the 20 stray bytes, so the directory still
         // reaches the end record.
         z.endDirectorySize = static_cast<uint32_t>(46 + 7 + 46 + 7 + 20);
       }},
  };
  for (const auto& c : cases) {
    ZipBuilder zip;
    zip.Add("one.txt", "first");
    c.plant(zip);
    const Bytes bytes = zip.Build();
    ArchiveReader reader;
    OpenBytes(reader, bytes);
    const ArchiveDirectory& d = *reader.Directory();
    EXPECT_FALSE(d.IsZip64) << c.name;
    ASSERT_EQ(d.Count(), 2) << c.name;
    // DirectoryStart differs from the file size, so the directory was read, not rebuilt.
    EXPECT_NE(d.DirectoryStart, static_cast<int64_t>(bytes.size())) << c.name << ": rebuilt";
    MemorySink sink;
    reader.ExtractByIndex(1, sink);
    EXPECT_EQ(sink.Data(), test::ToBytes("named oddly")) << c.name;
  }
}

// An end record naming disk 1 is refused with native error 35, and the reader stays closed.
TEST(DirectoryTest, LaterVolumeOfAMultiVolumeArchiveIsInvalid) {
  ZipBuilder zip;
  zip.Add("a.txt", "alpha");
  zip.endThisDisk = 1;
  ArchiveReader reader;
  try {
    OpenBytes(reader, zip.Build());
    ADD_FAILURE() << "no error";
  } catch (const ArchiveError& e) {
    EXPECT_EQ(e.NativeError(), 35);
  }
  EXPECT_FALSE(reader.IsOpen());
}

// EntryRef returns a writable reference, so the change shows in Entries. Out-of-range indices,
// including both int32 extremes, raise native 2 from Entry and 3 from EntryRef.
TEST(DirectoryTest, EntryAccessChecksTheIndexWithoutOwner) {
  ZipBuilder zip;
  zip.Add("a.txt", "alpha");
  zip.Add("b.txt", "beta");
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  ArchiveDirectory& d = *reader.Directory();
  EXPECT_EQ(d.Entry(1).StoredName, "b.txt");
  d.EntryRef(0).LocalHeaderOffset = 12345;
  EXPECT_EQ(d.Entries[0].LocalHeaderOffset, 12345u);
  for (int32_t bad : {-1, 2, INT32_MIN, INT32_MAX}) {
    try {
      (void)d.Entry(bad);
      ADD_FAILURE() << bad;
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.NativeError(), 2);
      EXPECT_STREQ(e.what(), "Index out of bounds - Native error: 00002");
    }
    try {
      (void)d.EntryRef(bad);
      ADD_FAILURE() << bad;
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.NativeError(), 3);
      EXPECT_STREQ(e.what(), "Index out of bounds - Native error: 00003");
    }
  }
}

// The directory is read in pieces; a large one has records across the piece boundaries, and every
// entry keeps its own name, comment and extra field after the pieces are gone.
TEST(DirectoryTest, ALargeDirectoryKeepsEveryRecordsNameCommentAndExtraField) {
  ZipBuilder zip;
  // Each name is "Folder N/" (9 bytes) plus 120 letters plus the index, about 133 bytes. With 46
  // fixed bytes, a comment and a 6-byte extra field, each record is near 200 bytes.
  const int count = 3000;  // about 600 KiB of directory: several pieces
  const auto nameOf = [](int i) {
    return "Folder " + std::to_string(i % 7) + "/" + std::string(120, static_cast<char>('a' + i % 26)) + std::to_string(i);
  };
  for (int i = 0; i < count; ++i) {
    // Method 0 here, where the first test's 8 gave CompressionMethod 8.
    auto& e = zip.Add(nameOf(i), "x", 0);
    e.comment = "comment " + std::to_string(i);
    // The extra data is i's low then high byte, so i = 300 gives {0x2C, 0x01} and every record's
    // field differs.
    e.centralExtra = test::ExtraRecord(0x1234, {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
  }
  ArchiveReader reader;
  OpenBytes(reader, zip.Build());
  ASSERT_TRUE(reader.IsOpen());
  const ArchiveDirectory& d = *reader.Directory();
  ASSERT_EQ(d.Count(), count);
  for (int i = 0; i < count; ++i) {
    const DirectoryEntry& e = d.Entries[static_cast<size_t>(i)];
    ASSERT_EQ(e.StoredName, nameOf(i)) << i;
    ASSERT_EQ(e.Comment(), "comment " + std::to_string(i)) << i;
    const std::vector<ExtraField> extra = e.ExtraFields();
    ASSERT_EQ(extra.size(), 1u) << i;
    ASSERT_EQ(extra[0].HeaderId, 0x1234) << i;
    ASSERT_EQ(extra[0].Data, (Bytes{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)})) << i;
  }
}

}  // namespace
}  // namespace archive

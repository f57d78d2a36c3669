// Archives written by real tools open with the entries, order and sizes that unzip reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_reader.h"

namespace archive {
namespace {

// One row of the expected listing for an entry: method, compressed and uncompressed sizes, and
// CRC-32 as unzip shows them.
struct Expected {
  std::string name;  // Windows-1251 after the OEM conversion
  uint16_t method;
  uint32_t compressed;
  uint32_t uncompressed;  // as unzip reports it (the Zip64 value where the field holds the marker)
  uint32_t crc;
};

// One archive in the test data folder, with its expected global comment, whether it is read as
// Zip64, and its entries in central directory order.
struct Fixture {
  const char* file;
  std::string comment;
  bool zip64;
  std::vector<Expected> entries;
};

// Values from `unzip -v` of each file (see data/README.md).
const Fixture kFixtures[] = {
    {"infozip_folders.zip",
     "Module library for tests",
     false,
     {{"Cat/", 0, 0, 0, 0},
      {"Cat/Empty/", 0, 0, 0, 0},
      {"Cat/Mod/", 0, 0, 0, 0},
      {"Cat/Mod/Data.ini", 0, 35, 35, 0x4a789fa9},
      {"Cat/Mod/Mod.bmp", 8, 13, 454, 0x62913470},
      {"Cat/Mod/Cls.ini", 0, 33, 33, 0x8a362784}}},
    {"infozip_stream.zip",
     "",
     false,
     {{"Cat/Mod/Data.ini", 8, 37, 35, 0x4a789fa9}, {"Cat/Mod/Mod.bmp", 8, 13, 454, 0x62913470}}},
    {"infozip_zip64.zip", "", true, {{"-", 0, 17, 17, 0xb56121be}}},
    {"infozip_cp866.zip",
     "",
     false,
     {{"\xCF\xE0\xEF\xEA\xE0/", 0, 0, 0, 0},
      {"\xCF\xE0\xEF\xEA\xE0/\xF4\xE0\xE9\xEB.txt", 0, 8, 8, 0xc7b8c7de},
      {"\xDD\xEA\xF0\xE0\xED.ini", 0, 15, 15, 0x1b713785}}},
    {"sevenzip.zip",
     "",
     false,
     {{"Cat/", 0, 0, 0, 0},
      {"Cat/Empty/", 0, 0, 0, 0},
      {"Cat/Mod/", 0, 0, 0, 0},
      {"Cat/Mod/Cls.ini", 8, 32, 33, 0x8a362784},
      {"Cat/Mod/Data.ini", 0, 35, 35, 0x4a789fa9},
      {"Cat/Mod/Mod.bmp", 8, 13, 454, 0x62913470}}},
    {"python_zipfile.zip",
     "written by zipfile",
     false,
     {{"Cat/", 0, 0, 0, 0},
      {"Cat/stored.txt", 0, 13, 13, 0xfa17e068},
      {"Cat/deflated.txt", 8, 16, 220, 0x6b4f1249},
      {"Cat/zip64.bin", 8, 9, 256, 0x8ac51697}}},
};

// Each fixture is opened by path with Open(0); its entries must come back in the listed order,
// with no prefix in front of the archive.
TEST(FixturesTest, RealToolArchivesOpenWithTheEntriesUnzipReports) {
  for (const Fixture& f : kFixtures) {
    ArchiveReader reader;
    reader.FileName = std::string(LCDTEST_TEST_DATA_DIR) + "/" + f.file;
    reader.Open(0);
    const ArchiveDirectory& d = *reader.Directory();
    EXPECT_EQ(d.GlobalComment, f.comment) << f.file;
    EXPECT_EQ(d.IsZip64, f.zip64) << f.file;
    EXPECT_EQ(d.PrefixLength, 0) << f.file;
    // Read through the central directory, not rebuilt: it starts in front of the end record.
    EXPECT_GT(d.DirectoryStart, 0) << f.file;
    // 22 is the size of an end record without a comment, so a start below this bound lies in front
    // of that record.
    EXPECT_LT(d.DirectoryStart, reader.ArchiveStream()->Size() - 22) << f.file;
    ASSERT_EQ(d.Count(), static_cast<int32_t>(f.entries.size())) << f.file;
    for (size_t i = 0; i < f.entries.size(); ++i) {
      const Expected& x = f.entries[i];
      const DirectoryEntry& e = d.Entries[i];
      EXPECT_EQ(e.Signature, DirectoryEntry::kSignature) << f.file << " " << x.name;
      EXPECT_EQ(e.StoredName, x.name) << f.file << " entry " << i;
      EXPECT_EQ(e.CompressionMethod, x.method) << f.file << " " << x.name;
      EXPECT_EQ(e.CompressedSize, x.compressed) << f.file << " " << x.name;
      // Where the 32-bit field holds the marker, the value comes from Zip64UncompressedSize
      // instead.
      const uint64_t size = e.UncompressedSize == 0xFFFFFFFF ? e.Zip64UncompressedSize() : e.UncompressedSize;
      EXPECT_EQ(size, x.uncompressed) << f.file << " " << x.name;
      EXPECT_EQ(e.CRC, x.crc) << f.file << " " << x.name;
      EXPECT_TRUE(e.Comment().empty()) << f.file << " " << x.name;
    }
  }
}

// One reader is reopened on three fixtures in turn by changing FileName and calling Open again.
TEST(FixturesTest, ToolSpecificRecordsAreRecognised) {
  ArchiveReader reader;
  reader.FileName = std::string(LCDTEST_TEST_DATA_DIR) + "/infozip_zip64.zip";
  reader.Open(0);
  const DirectoryEntry& big = reader.Directory()->Entries[0];
  EXPECT_EQ(big.UncompressedSize, 0xFFFFFFFFu);
  EXPECT_TRUE(big.HasZip64);
  EXPECT_EQ(big.Zip64UncompressedSize(), 17u);

  reader.FileName = std::string(LCDTEST_TEST_DATA_DIR) + "/infozip_stream.zip";
  reader.Open(0);
  for (const DirectoryEntry& e : reader.Directory()->Entries) {
    // Bit 0x0008 is the general-purpose flag for a data descriptor after the data; every entry of
    // this archive has it, along with two extra records.
    EXPECT_EQ(e.Flags & 0x0008, 0x0008) << e.StoredName;
    ASSERT_EQ(e.ExtraFields().size(), 2u) << e.StoredName;
    EXPECT_EQ(e.ExtraFields()[0].HeaderId, 0x5455);
    EXPECT_EQ(e.ExtraFields()[1].HeaderId, 0x7875);
  }

  reader.FileName = std::string(LCDTEST_TEST_DATA_DIR) + "/sevenzip.zip";
  reader.Open(0);
  const auto& entries = reader.Directory()->Entries;
  // Entry 1 is Cat/Empty/ and entry 4 is Cat/Mod/Data.ini, so bit 0x10 of the external attributes
  // is set on the folder only.
  EXPECT_EQ(entries[1].ExternalFileAttributes & 0x10, 0x10u);
  EXPECT_EQ(entries[4].ExternalFileAttributes & 0x10, 0u);
  ASSERT_EQ(entries[4].ExtraFields().size(), 1u);
  // The file entry carries exactly one extra record, with ID 0x000A and 32 bytes of data.
  EXPECT_EQ(entries[4].ExtraFields()[0].HeaderId, 0x000A);
  EXPECT_EQ(entries[4].ExtraFields()[0].DataSize, 32);
}

}  // namespace
}  // namespace archive

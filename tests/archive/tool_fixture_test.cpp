// Archives written by real tools: every entry extracts byte for byte as unzip -p gives it.
// tools_*.zip come from data/make_tool_fixtures.sh and are compared with their regenerated
// sources; the other fixtures with data/unzip_expected.txt (written by make_unzip_expected.py).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "archive/archive_reader.h"
#include "tests/archive/support/zip_builder.h"

namespace archive {
namespace {

using test::Bytes;

// The same deterministic content the fixture script packs.
std::map<std::string, Bytes> SourceFiles() {
  std::map<std::string, Bytes> files;
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + ": " + std::to_string(i * i % 9973) + "\r\n";
  files["text.txt"] = test::ToBytes(text);
  Bytes random;
  uint32_t x = 1;
  for (int i = 0; i < 65536; ++i) {
    // Unsigned 32-bit arithmetic wraps on overflow, and only the top byte of each step is kept:
    // the first step gives x = 1103527590, and 1103527590 >> 24 is 65.
    x = x * 1103515245u + 12345u;
    random.push_back(static_cast<uint8_t>(x >> 24));
  }
  // Keys use backslashes, and a directory key ends in one, the same form the test builds from each
  // entry, so they can be matched directly.
  files["folder\\random.bin"] = random;
  files["empty.txt"] = {};
  files["folder\\"] = {};
  std::string secret;
  for (int i = 0; i < 20; ++i) secret += "Password-protected entry\r\n";
  files["secret.txt"] = test::ToBytes(secret);
  return files;
}

class ToolFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolFixture, EveryEntryExtractsByteIdentical) {
  const auto sources = SourceFiles();
  ArchiveReader reader;
  reader.FileName = std::string(LCDTEST_TEST_DATA_DIR) + "/" + GetParam();
  reader.Password = "lcd";
  reader.Open(0);
  ArchiveItem item;
  int seen = 0;
  for (bool more = reader.FindFirstEntry("*", item, 0x28BF); more; more = reader.FindNextEntry(item)) {
    // Rebuilds the SourceFiles key from the stored path and name, adding a trailing backslash when
    // attribute bit 0x10 is set, so the folder entry becomes folder followed by one backslash.
    const std::string name = item.StoredPath + item.FileName + ((item.ExternalFileAttributes & 0x10) ? "\\" : "");
    // ASSERT ends the test at the first entry the sources lack, so sources.at below always finds
    // its key.
    ASSERT_TRUE(sources.count(name)) << name;
    MemorySink sink;
    // Extraction goes by the directory index the search left in the item, not by name.
    reader.ExtractByIndex(item.SearchState.Index, sink);
    EXPECT_EQ(sink.Data(), sources.at(name)) << name;
    ++seen;
  }
  // Comparing the count with the whole directory shows that the "*" search reached every entry.
  EXPECT_EQ(seen, reader.Directory()->Count());
  reader.Close();
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolFixture, ::testing::Values("tools_zip.zip", "tools_7z.zip"));

Bytes FromHex(const std::string& hex) {
  Bytes out;
  // Two hex digits make one byte, so "0d0a" gives {0x0D, 0x0A}; an odd trailing digit is dropped
  // by the i + 1 bound.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(UnzipFixtures, EveryEntryExtractsAsUnzipGivesIt) {
  std::ifstream manifest(std::string(LCDTEST_TEST_DATA_DIR) + "/unzip_expected.txt");
  ASSERT_TRUE(manifest) << "unzip_expected.txt missing";
  std::map<std::string, std::map<int32_t, Bytes>> expected;
  // Each manifest line holds the archive file, the entry index and the hex content, separated by
  // tabs; a repeated file and index keeps the bytes of the later line.
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream fields(line);
    std::string file, index, hex;
    std::getline(fields, file, '\t');
    std::getline(fields, index, '\t');
    std::getline(fields, hex);
    expected[file][std::stoi(index)] = FromHex(hex);
  }
  // Without this check an empty manifest would pass with no archive opened.
  ASSERT_FALSE(expected.empty());
  for (const auto& [file, entries] : expected) {
    ArchiveReader reader;
    reader.FileName = std::string(LCDTEST_TEST_DATA_DIR) + "/" + file;
    reader.Open(0);
    // The manifest must list every entry of each archive, or this count differs.
    EXPECT_EQ(static_cast<size_t>(reader.Directory()->Count()), entries.size()) << file;
    for (const auto& [index, bytes] : entries) {
      MemorySink sink;
      reader.ExtractByIndex(index, sink);
      EXPECT_EQ(sink.Data(), bytes) << file << " entry " << index;
    }
    reader.Close();
  }
}

}  // namespace
}  // namespace archive

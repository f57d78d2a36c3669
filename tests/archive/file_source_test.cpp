// FileSource: reads through the read-ahead buffer deliver exactly the file's bytes.
#include "archive/file_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "archive/runtime_errors.h"
#include "tests/support/temp_dir.h"

namespace archive {
namespace {

TEST(FileSourceTest, ReadsMatchTheFileAcrossBufferBoundaries) {
  const test_support::TempDir dir;
  std::vector<uint8_t> content(200000);
  uint32_t x = 12345;
  for (auto& b : content) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 24);
  }
  const auto path = dir.Write("file.bin", content);
  auto source = FileSource::OpenLocked(path.string());
  ASSERT_EQ(source->Size(), 200000);
  const struct {
    int64_t at;
    size_t count;
  } reads[] = {
      {0, 10},          // fills the buffer from 0
      {65530, 7},       // runs one byte past the buffered block
      {65536, 4},       // right at the next block
      {100, 46},        // backwards, outside the current block
      {65000, 70000},   // larger than the buffer: read directly
      {199990, 50},     // runs past the end of the file
      {200000, 4},      // at the end
      {250000, 4},      // beyond the end
  };
  for (const auto& r : reads) {
    std::vector<uint8_t> got(r.count, 0xEE);
    source->Seek(r.at);
    const size_t n = source->Read(got);
    const size_t expected = r.at >= 200000 ? 0 : std::min<size_t>(r.count, 200000 - static_cast<size_t>(r.at));
    ASSERT_EQ(n, expected) << r.at;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n), content.begin() + r.at)) << r.at;
    EXPECT_EQ(source->Position(), r.at + static_cast<int64_t>(n)) << r.at;
  }
  // Sequential small reads, the way directory records are read.
  source->Seek(60000);
  std::vector<uint8_t> all;
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> piece(46);
    ASSERT_EQ(source->Read(piece), 46u);
    all.insert(all.end(), piece.begin(), piece.end());
  }
  EXPECT_TRUE(std::equal(all.begin(), all.end(), content.begin() + 60000));
}

// flock's answer is chosen per case through the lock seam: a file system cannot be picked here.
int g_lockError = 0;
int FailingLock(int, int) {
  errno = g_lockError;
  return -1;
}

TEST(FileSourceTest, OpensWithoutTheLockWhereTheFileSystemHasNoLocks) {
  const test_support::TempDir dir;
  const std::string path = dir.Write("share.zip", std::string_view("PK")).string();
  const struct {
    int error;
    const char* refusal;  // nullptr: opened without the lock
  } cases[] = {
      {EOPNOTSUPP, nullptr},
      {ENOLCK, nullptr},
      {EINVAL, nullptr},
      {EWOULDBLOCK, "It is in use by another program"},
      {EIO, "Input/output error"},
  };
  for (const auto& c : cases) {
    g_lockError = c.error;
    std::string message;
    std::unique_ptr<FileSource> source;
    try {
      source = FileSource::OpenLocked(path, FailingLock);
    } catch (const FileOpenError& e) {
      message = e.what();
    }
    if (c.refusal == nullptr) {
      ASSERT_NE(source, nullptr) << message;
      EXPECT_EQ(source->Size(), 2);
    } else {
      EXPECT_EQ(source, nullptr) << c.error;
      EXPECT_EQ(message, "Cannot open file \"" + path + "\". " + c.refusal) << c.error;
    }
  }
}

}  // namespace
}  // namespace archive

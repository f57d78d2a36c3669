// Opening and closing the archive file: name checks, locking, states and the errors on the way.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/runtime_errors.h"
#include "support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ZipBuilder;

// Gives each test its own temporary folder. Write puts the bytes there under the given name and
// returns the full path as text.
class OpenTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) { return temp_.Write(name, bytes).string(); }

  // Builds archive bytes with one entry per name, each entry holding "content of " followed by its
  // name.
  static Bytes Archive(std::initializer_list<const char*> names) {
    ZipBuilder zip;
    for (const char* n : names) zip.Add(n, std::string("content of ") + n);
    return zip.Build();
  }

  test_support::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

// Runs f and returns the native error number of the ArchiveError it throws, copying the message
// when a pointer is given. -1 means nothing was thrown, and other exception types pass straight
// through.
template <typename F>
int32_t NativeOf(F&& f, std::string* message = nullptr) {
  try {
    f();
  } catch (const ArchiveError& e) {
    if (message) *message = e.what();
    return e.NativeError();
  }
  return -1;
}

// After Close both the directory and the stream pointer are null, unlike after an open that fails
// while reading the archive.
TEST_F(OpenTest, OpensAFileAndReadsItsDirectory) {
  ArchiveReader reader;
  reader.FileName = Write("lib.zip", Archive({"Cat/Mod/Mod.bmp", "Cat/Mod/Data.ini"}));
  reader.Open(0);
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.OpenMode(), 0);
  ASSERT_NE(reader.Directory(), nullptr);
  ASSERT_EQ(reader.Directory()->Count(), 2);
  EXPECT_EQ(reader.Directory()->Entries[1].StoredName, "Cat/Mod/Data.ini");
  EXPECT_NO_THROW(reader.EnsureOpen());
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.Directory(), nullptr);
  EXPECT_EQ(reader.ArchiveStream(), nullptr);
}

// CurrentDirectory switches folders only inside the braces, yet the reader stays open with the
// right entry afterwards, so the relative name is resolved when Open runs.
TEST_F(OpenTest, RelativeNameIsLookedForInTheCurrentDirectory) {
  Write("data.zip", Archive({"Here.bmp"}));
  ArchiveReader reader;
  reader.FileName = "data.zip";
  {
    test_support::CurrentDirectory in(dir_);
    EXPECT_NO_THROW(reader.Open(0));
  }
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.Directory()->Entries[0].StoredName, "Here.bmp");
}

// Each case is tried on a fresh reader and on one already open with "kept.txt". Names ending in a
// slash or backslash, or a bare drive such as "C:", count as blank (10). A missing file gives 12,
// and InMemory with a file name gives 28. In every case the already open reader keeps its state,
// so these checks run before Open tears anything down.
TEST_F(OpenTest, NameChecksFailBeforeAnythingIsClosed) {
  ArchiveReader reader;
  reader.FileName = Write("lib.zip", Archive({"kept.txt"}));
  reader.Open(0);
  test_support::CurrentDirectory in(dir_);
  const struct {
    const char* fileName;
    bool inMemory;
    int32_t native;
    const char* message;
  } cases[] = {
      {"", false, 10, "Archiver: File name is blank. Specify appropriate file name - Native error: 00010"},
      {"folder/", false, 10, "Archiver: File name is blank. Specify appropriate file name - Native error: 00010"},
      {"folder\\", false, 10, "Archiver: File name is blank. Specify appropriate file name - Native error: 00010"},
      {"C:", false, 10, "Archiver: File name is blank. Specify appropriate file name - Native error: 00010"},
      {"data.zip", false, 12, "Archiver: File \"data.zip\" not found - Native error: 00012"},
      {"sub/none.zip", false, 12, "Archiver: File \"sub/none.zip\" not found - Native error: 00012"},
      // The path arrives as the system spells it (UTF-8) and is shown in Windows-1251.
      {"Рабочий стол/data.zip", false, 12,
       "Archiver: File \"\xD0\xE0\xE1\xEE\xF7\xE8\xE9 \xF1\xF2\xEE\xEB/data.zip\" not found - Native error: 00012"},
      {"lib.zip", true, 28, "Archiver: In-memory archive can be created only - Native error: 00028"},
  };
  for (const auto& c : cases) {
    ArchiveReader other;
    other.FileName = c.fileName;
    other.InMemory = c.inMemory;
    std::string message;
    EXPECT_EQ(NativeOf([&] { other.Open(0); }, &message), c.native) << c.fileName;
    EXPECT_EQ(message, c.message) << c.fileName;
    EXPECT_FALSE(other.IsOpen());
    // The same checks on an open reader leave it open with its directory.
    reader.FileName = c.fileName;
    reader.InMemory = c.inMemory;
    EXPECT_EQ(NativeOf([&] { reader.Open(0); }), c.native) << c.fileName;
    EXPECT_TRUE(reader.IsOpen()) << c.fileName;
    ASSERT_NE(reader.Directory(), nullptr);
    EXPECT_EQ(reader.Directory()->Entries[0].StoredName, "kept.txt");
  }
}

// Open mode 0xFFFF asks for a new archive. Open refuses it with 32, and no file is left behind.
TEST_F(OpenTest, CreatingAnArchiveIsRefused) {
  ArchiveReader reader;
  reader.FileName = (dir_ / "new.zip").string();
  std::string message;
  EXPECT_EQ(NativeOf([&] { reader.Open(0xFFFF); }, &message), 32);
  EXPECT_EQ(message, "Archiver: File is open in read-only mode - Native error: 00032");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_FALSE(fs::exists(dir_ / "new.zip"));
}

// Readers lock the file in shared mode, so two readers of the same path can both hold it open.
TEST_F(OpenTest, ReadersOfOneArchiveOpenItAtTheSameTime) {
  const std::string path = Write("shared.zip", Archive({"a.txt"}));
  ArchiveReader first;
  first.FileName = path;
  first.Open(0);
  ArchiveReader second;
  second.FileName = path;
  ASSERT_NO_THROW(second.Open(0)) << "a second reader is shut out by the first";
  EXPECT_TRUE(first.IsOpen());
  EXPECT_TRUE(second.IsOpen());
  ASSERT_NE(second.Directory(), nullptr);
  EXPECT_EQ(second.Directory()->Entries[0].StoredName, "a.txt");
}

// The locks are flock locks. A writer's exclusive lock makes Open throw FileOpenError rather than
// ArchiveError and leaves no stream behind. In the other direction, an open reader makes LOCK_EX
// fail until Close releases the file.
TEST_F(OpenTest, AWritersLockKeepsReadersOutAndReadersKeepTheWriterOut) {
  const std::string path = Write("written.zip", Archive({"a.txt"}));
  {
    // A writer that locks takes the file exclusively.
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    ArchiveReader reader;
    reader.FileName = path;
    try {
      reader.Open(0);
      ADD_FAILURE() << "opened an archive a writer holds";
    } catch (const FileOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". It is in use by another program");
    }
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.ArchiveStream(), nullptr) << "a failed open of the file leaves the reader closed";
    ::close(writer);
    EXPECT_NO_THROW(reader.Open(0)) << "the writer is gone";
  }
  ArchiveReader reader;
  reader.FileName = path;
  reader.Open(0);
  const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  EXPECT_NE(::flock(writer, LOCK_EX | LOCK_NB), 0) << "a writer got in while the archive is read";
  reader.Close();
  EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0) << "Close keeps the lock";
  ::close(writer);
}

// The relative "./locked.zip" is reported as the absolute path in the current folder, without the
// "./".
TEST_F(OpenTest, FileOpenErrorNamesTheFullPath) {
  const std::string path = Write("locked.zip", Archive({"a.txt"}));
  const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  ArchiveReader reader;
  reader.FileName = "./locked.zip";
  std::string message;
  try {
    test_support::CurrentDirectory in(dir_);
    reader.Open(0);
  } catch (const FileOpenError& e) {
    message = e.what();
  }
  EXPECT_EQ(message.rfind("Cannot open file \"" + (dir_ / "locked.zip").string() + "\". ", 0), 0u) << message;
  ::close(writer);
}

// Folders, FIFOs and devices are turned down by their kind before any read. "." is reported as the
// folder path with a trailing slash, and a UTF-8 folder name is shown through the byte string in
// folder.
TEST_F(OpenTest, AFolderPipeOrDeviceNamedAsTheArchiveIsSaidToBeOne) {
  fs::create_directories(dir_ / "Рабочий стол" / "data.zip");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.zip").c_str(), 0600), 0);
  const std::string folder = "\xD0\xE0\xE1\xEE\xF7\xE8\xE9 \xF1\xF2\xEE\xEB";  // in Windows-1251
  const struct {
    std::string fileName;
    std::string message;
  } cases[] = {
      {".", "Cannot open file \"" + dir_.string() + "/\". It is a folder, not an archive file"},
      {"Рабочий стол/data.zip",
       "Cannot open file \"" + dir_.string() + "/" + folder + "/data.zip\". It is a folder, not an archive file"},
      // Opening a pipe for reading would wait for a writer: it must not.
      {"pipe.zip", "Cannot open file \"" + dir_.string() + "/pipe.zip\". It is a pipe (FIFO), not an archive file"},
      {"/dev/null", "Cannot open file \"/dev/null\". It is a device, not an archive file"},
  };
  test_support::CurrentDirectory in(dir_);
  for (const auto& c : cases) {
    ArchiveReader reader;
    reader.FileName = c.fileName;
    std::string message;
    try {
      reader.Open(0);
    } catch (const FileOpenError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message) << c.fileName;
    EXPECT_FALSE(reader.IsOpen()) << c.fileName;
  }
}

// Destroying the reader releases the file, so a new reader can open it straight away.
TEST_F(OpenTest, DestroyingAnOpenReaderReleasesTheFile) {
  const std::string path = Write("a.zip", Archive({"a.txt"}));
  {
    ArchiveReader scoped;
    scoped.FileName = path;
    scoped.Open(0);
  }
  ArchiveReader reader;
  reader.FileName = path;
  EXPECT_NO_THROW(reader.Open(0));
}

// Bytes that are not an archive give 35 and leave the reader half-open: IsOpen is false, but the
// stream and its lock remain. EnsureOpen still reports 13 in this state, and only Close releases
// the file.
TEST_F(OpenTest, InvalidArchiveStaysOpenUntilClose) {
  const std::string path = Write("text.zip", test::ToBytes("just some text, not an archive"));
  ArchiveReader reader;
  reader.FileName = path;
  EXPECT_EQ(NativeOf([&] { reader.Open(0); }), 35);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_NE(reader.ArchiveStream(), nullptr);
  EXPECT_EQ(NativeOf([&] { reader.EnsureOpen(); }), 13);

  const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  EXPECT_NE(::flock(writer, LOCK_EX | LOCK_NB), 0) << "the half-open reader still holds the file";
  reader.Close();
  EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  ::close(writer);
}

// Open on an open reader reads the directory again from the file's current bytes instead of
// keeping the entries it has.
TEST_F(OpenTest, OpenWhileOpenReadsTheArchiveAfresh) {
  const std::string path = Write("lib.zip", Archive({"old.txt"}));
  ArchiveReader reader;
  reader.FileName = path;
  reader.Open(0);
  ASSERT_EQ(reader.Directory()->Entries[0].StoredName, "old.txt");
  Write("lib.zip", Archive({"new1.txt", "new2.txt"}));  // the lock is advisory: this process may write
  reader.Open(0);
  EXPECT_TRUE(reader.IsOpen());
  ASSERT_EQ(reader.Directory()->Count(), 2);
  EXPECT_EQ(reader.Directory()->Entries[1].StoredName, "new2.txt");
}

// Close on a reader that was never opened does nothing, however often it is called. EnsureOpen
// then throws 13 with the message shown.
TEST_F(OpenTest, CloseIsHarmlessAnyNumberOfTimes) {
  ArchiveReader reader;
  reader.Close();
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  std::string message;
  EXPECT_EQ(NativeOf([&] { reader.EnsureOpen(); }, &message), 13);
  EXPECT_EQ(message, "Archiver: Archive is not open - Native error: 00013");
}

// Forty entries of 3000+i bytes plus a 30000-byte comment place the central records and end record
// beyond one buffer fill. The last entry's size of 3039 and the full comment length show that the
// far records were parsed.
TEST_F(OpenTest, ReadsADirectoryLargerThanTheReadAheadBuffer) {
  // Records on both sides of the 64 KiB read-ahead buffer of the file source.
  ZipBuilder zip;
  for (int i = 0; i < 40; ++i) zip.Add("file" + std::to_string(i) + ".bin", std::string(3000 + i, static_cast<char>('a' + i % 26)));
  zip.comment = Bytes(30000, 'c');
  const Bytes bytes = zip.Build();
  ArchiveReader reader;
  reader.FileName = Write("big.zip", bytes);
  reader.Open(0);
  ASSERT_EQ(reader.Directory()->Count(), 40);
  EXPECT_EQ(reader.Directory()->Entries[39].StoredName, "file39.bin");
  EXPECT_EQ(reader.Directory()->Entries[39].UncompressedSize, 3039u);
  EXPECT_EQ(reader.Directory()->GlobalComment.size(), 30000u);
}

}  // namespace
}  // namespace archive

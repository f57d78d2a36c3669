// lcdtool show --png against targets that must survive a failed write: the user's old picture, a
// device node, a link; and paths quoted as the user wrote them.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadTextFile;
using test_support::TempDir;

struct ShellRun {
  int status;
  std::string err;
};

// Runs a shell text in dir with LCDTOOL standing for the program and the sample script as s.ini.
ShellRun Shell(const TempDir& dir, std::string text) {
  std::filesystem::copy_file(std::filesystem::path(LCDTEST_SAMPLE_SOURCES_DIR) / "modules" / "16x2-blue" / "Data.ini",
                             dir.path() / "s.ini", std::filesystem::copy_options::overwrite_existing);
  for (size_t at = text.find("LCDTOOL"); at != std::string::npos; at = text.find("LCDTOOL")) {
    text.replace(at, 7, "'" LCDTOOL_PATH "'");
  }
  dir.Write("run.sh", "cd '" + dir.path().string() + "' && { " + text + "; } >/dev/null 2>stderr </dev/null");
  const int raw = std::system(("bash '" + (dir.path() / "run.sh").string() + "'").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadTextFile(dir.path() / "stderr")};
}

bool IsPng(const std::filesystem::path& file) { return ReadTextFile(file).rfind("\x89PNG\r\n\x1A\n", 0) == 0; }

// Names in dir other than the ones the test put there: a file of the program's left behind.
size_t Leftovers(const TempDir& dir) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    count += name != "s.ini" && name != "run.sh" && name != "stderr" && name != "old.png" && name != "link.png" &&
             name != "full";
  }
  return count;
}

TEST(LcdtoolPng, AFailedWriteKeepsTheOldPictureAndLeavesNothingBehind) {
  TempDir dir;
  dir.Write("old.png", std::string_view("the user's old picture"));
  // A file size limit makes every write past 1 KiB fail, as a full disk would.
  const ShellRun run = Shell(dir, "trap '' XFSZ; ulimit -f 1; LCDTOOL show --png old.png s.ini");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lcdtool: cannot write 'old.png': File too large\n");
  EXPECT_EQ(ReadTextFile(dir.path() / "old.png"), "the user's old picture");
  EXPECT_EQ(Leftovers(dir), 0u);
}

TEST(LcdtoolPng, ReplacesAPictureWithItsPermissionsAndWritesThroughALink) {
  TempDir dir;
  dir.Write("old.png", std::string_view("old"));
  std::filesystem::permissions(dir.path() / "old.png", std::filesystem::perms(0640));
  std::filesystem::create_symlink("old.png", dir.path() / "link.png");
  const ShellRun run = Shell(dir, "LCDTOOL show --png link.png s.ini");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.png"));
  EXPECT_TRUE(IsPng(dir.path() / "old.png"));
  EXPECT_EQ(std::filesystem::status(dir.path() / "old.png").permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(Leftovers(dir), 0u);
}

TEST(LcdtoolPng, ADeviceIsWrittenInPlaceAndNeverRemoved) {
  TempDir dir;
  // A node of the kernel's full device in the test's own folder; making one needs root.
  if (::mknod((dir.path() / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device node can be made here";
  }
  const ShellRun run = Shell(dir, "LCDTOOL show --png full s.ini");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lcdtool: cannot write 'full': No space left on device\n");
  struct stat st {};
  ASSERT_EQ(::lstat((dir.path() / "full").c_str(), &st), 0) << "the device node was removed";
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(Leftovers(dir), 0u);
}

// /dev/fd/N and /dev/stdout are links the kernel resolves to an open pipe, not to a path.
TEST(LcdtoolPng, APipeNamedThroughDevFdIsWrittenAsItIs) {
  TempDir dir;
  const ShellRun run = Shell(dir, "set -o pipefail; LCDTOOL show --png /dev/fd/3 s.ini 3>&1 >/dev/null | cat >piped.png");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsPng(dir.path() / "piped.png"));
}

TEST(LcdtoolPng, APathIsQuotedAsWritten) {
  TempDir dir;
  const ShellRun run = Shell(dir, "LCDTOOL show --png 'нет/日本.png' s.ini");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lcdtool: cannot write 'нет/日本.png': No such file or directory\n");
}

}  // namespace

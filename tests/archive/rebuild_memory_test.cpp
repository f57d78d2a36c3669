// Memory of a directory rebuilt from local headers, checked by running the open in a child process
// under an address-space limit (RLIMIT_AS): it must grow at most linearly with the file, and an open
// that runs out of memory must give back what it held before the error reaches anyone.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "archive/archive_reader.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/sanitizer.h"
#include "tests/support/temp_dir.h"


namespace archive {
namespace {

using test::Bytes;

constexpr int kChildCrashed = 99;

// Address space the process uses now, in bytes (first field of /proc/self/statm, in pages).
uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Runs work in a child process whose address space may grow by at most budget bytes; returns the
// child's exit status (kChildCrashed when it did not exit normally).
int RunWithAddressSpaceBudget(uint64_t budget, const std::function<int()>& work) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Free heap the parent kept would be room the limit does not see.
    malloc_trim(0);
    const rlimit limit{AddressSpaceInUse() + budget, AddressSpaceInUse() + budget};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(98);
    _exit(work());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : kChildCrashed;
}

// A file without an end record, packed with local headers back to back whose fields hold no zero
// byte, so each header's 4369-byte name runs over the next 145 headers without being cut. Every
// header passes the reconstruction's tests (compressed size 16,843,009 below the file size, extra
// field 257 bytes), and a scan that took each one would hold ~583,000 names: about 7 GB.
// Written piece by piece, so the test process never holds the file in its heap.
void WriteOverlappingHeaders(const std::string& path, size_t fileSize) {
  Bytes header = {0x50, 0x4B, 0x03, 0x04};
  header.resize(26, 0x01);                    // version, flags, method, time, date, CRC, sizes
  header.insert(header.end(), {0x11, 0x11});  // name length 4369
  header.insert(header.end(), {0x01, 0x01});  // extra field length 257
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  size_t written = 0;
  for (; written + header.size() <= fileSize; written += header.size())
    file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  for (; written < fileSize; ++written) file.put(0x01);
}

class RebuildMemory : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef LCDTEST_UNDER_SANITIZER
    GTEST_SKIP() << "sanitizers reserve far more address space than any limit here allows";
#endif
    path_ = (dir_.path() / "overlapping.zip").string();
    WriteOverlappingHeaders(path_, kFileSize);
  }

  static constexpr size_t kFileSize = 17'000'000;
  test_support::TempDir dir_;
  std::string path_;
};

TEST_F(RebuildMemory, GrowsAtMostLinearlyWithTheFileSize) {
  // Eight times the file: generous for a linear reader, far short of one that keeps every header.
  const int status = RunWithAddressSpaceBudget(8 * kFileSize, [this] {
    try {
      ArchiveReader reader;
      reader.FileName = path_;
      reader.Open(0);
      return reader.Directory()->Count() > 0 ? 0 : 3;
    } catch (const std::bad_alloc&) {
      return 1;
    } catch (...) {
      return 2;
    }
  });
  EXPECT_EQ(status, 0) << "1: out of memory within 8x the file size, 2: another error, 3: no entries";
}

TEST_F(RebuildMemory, AnOpenThatRunsOutOfMemoryReleasesWhatItHeld) {
  // Too little for this directory (its names alone take about the file size), so the open fails
  // part way with most of the budget in use.
  const int status = RunWithAddressSpaceBudget(kFileSize / 2, [this] {
    // Heap and address space alike: the names are kept in blocks mapped on their own.
    const auto inUse = [] { return mallinfo2().uordblks + AddressSpaceInUse(); };
    const size_t before = inUse();
    ArchiveReader reader;
    reader.FileName = path_;
    try {
      reader.Open(0);
      return 3;
    } catch (const std::bad_alloc&) {
    } catch (...) {
      return 2;
    }
    // Half-open as after any failed open, but without the entries read so far.
    if (reader.IsOpen() || reader.ArchiveStream() == nullptr) return 4;
    if (reader.Directory() != nullptr && reader.Directory()->Count() != 0) return 5;
    const size_t after = inUse();
    return after < before + 1'000'000 ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "1: memory still held after the error, 2: another error, 3: the open succeeded, "
                          "4: not half-open, 5: entries kept";
}

}  // namespace
}  // namespace archive

// The archive file as a byte source: opened read-only and locked against writers.
#pragma once

#include <sys/file.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/byte_source.h"

namespace archive {

class FileSource final : public ByteSource {
 public:
  using LockCall = int (*)(int fd, int operation);

  // Opens path (as the system names it, UTF-8) read-only and takes a shared advisory lock, held
  // until destruction: any number of readers (a second window, lcdtool beside the window, tests
  // in parallel) read the archive at once, while a writer that takes its exclusive lock waits
  // for them, and none of them opens it while a writer holds it. Where the file system has no
  // such locks, the file is read without one. Raises FileOpenError ("Cannot open file
  // "<absolute path>". <reason>", in Windows-1251) when the file cannot be opened, is no regular
  // file (the reason says what it is) or is locked by a writer ("It is in use by another
  // program"). lock stands in for flock in tests.
  static std::unique_ptr<FileSource> OpenLocked(const std::string& path, LockCall lock = ::flock);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position < 0 ? 0 : position; }
  size_t Read(std::span<uint8_t> dst) override;

 private:
  FileSource(int fd, int64_t size) : fd_(fd), size_(size) {}
  size_t ReadAt(int64_t position, uint8_t* dst, size_t count);

  static constexpr size_t kBufferSize = 65536;

  int fd_;
  int64_t size_;
  int64_t position_ = 0;
  // Read-ahead for the small reads that remain (local headers, their names and extra fields,
  // data descriptors, recovery's look at a candidate header): a few bytes at a time each.
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;
};

}  // namespace archive

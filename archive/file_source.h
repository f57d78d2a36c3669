// The archive file as a byte source: opened read-only and locked against other processes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/byte_source.h"

namespace archive {

class FileSource final : public ByteSource {
 public:
  // Opens path read-only and takes an exclusive advisory lock, held until destruction, so that
  // no other cooperating process opens the archive while it is read here. Raises FileOpenError
  // ("Cannot open file "<absolute path>". <system error text>") when either step fails.
  static std::unique_ptr<FileSource> OpenLocked(const std::string& path);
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
  // Read-ahead: directory records are read field by field, a few bytes at a time.
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;
};

}  // namespace archive

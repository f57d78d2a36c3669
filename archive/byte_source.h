// Seekable read-only byte source: the archive file, or a buffer in tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace archive {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  virtual int64_t Size() const = 0;
  virtual int64_t Position() const = 0;
  // Positions past the end are allowed; reads there deliver nothing.
  virtual void Seek(int64_t position) = 0;
  // Reads up to dst.size() bytes at the current position and advances; returns the count read.
  virtual size_t Read(std::span<uint8_t> dst) = 0;

  // Reads exactly dst.size() bytes or raises StreamReadError.
  void ReadExact(std::span<uint8_t> dst);
};

// A source over bytes held in memory (owned copy).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemorySource(const uint8_t* data, size_t size) : bytes_(data, data + size) {}

  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position < 0 ? 0 : position; }
  size_t Read(std::span<uint8_t> dst) override;

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace archive

// Caller-owned writable byte stream that extraction writes an entry's content into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace archive {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes at the current position and advances; returns how many bytes were accepted.
  virtual size_t Write(std::span<const uint8_t> bytes) = 0;
};

// An in-memory stream: writes at its position (growing as needed), can be rewound and read back.
class MemorySink final : public ByteSink {
 public:
  // limit: the most bytes the stream may hold. A write that would pass it is refused whole and
  // marks the stream as overflowed; a caller that trusts no declared size bounds memory so.
  explicit MemorySink(size_t limit = SIZE_MAX) : limit_(limit) {}

  size_t Write(std::span<const uint8_t> bytes) override;
  bool Overflowed() const { return overflowed_; }

  int64_t Position() const { return static_cast<int64_t>(position_); }
  void Seek(size_t position) { position_ = position; }
  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t> TakeData() { position_ = 0; return std::move(data_); }

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
  size_t limit_;
  bool overflowed_ = false;
};

}  // namespace archive

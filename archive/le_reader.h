// Bounds-checked little-endian cursor over a byte span, for reading on-disk records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace archive {

// A failed read delivers 0 (or an empty span), leaves the offset where it was and sets the error,
// which stays set: a record read field by field needs one check at its end, and a short buffer
// can never make a later field read beyond it.
class LeReader {
 public:
  explicit LeReader(std::span<const uint8_t> bytes, size_t offset = 0) : bytes_(bytes), offset_(offset) {}

  [[nodiscard]] uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
  [[nodiscard]] uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  [[nodiscard]] uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  [[nodiscard]] uint64_t U64() { return Take(8); }

  // The next count bytes as a view into the underlying span.
  [[nodiscard]] std::span<const uint8_t> Bytes(size_t count) {
    if (!Fits(count)) return {};
    auto view = bytes_.subspan(offset_, count);
    offset_ += count;
    return view;
  }

  void Skip(size_t count) {
    if (Fits(count)) offset_ += count;
  }

  size_t Offset() const { return offset_; }
  size_t Remaining() const { return offset_ <= bytes_.size() ? bytes_.size() - offset_ : 0; }
  bool Ok() const { return !failed_; }

 private:
  bool Fits(size_t count) {
    if (failed_ || offset_ > bytes_.size() || count > bytes_.size() - offset_) {
      failed_ = true;
      return false;
    }
    return true;
  }

  uint64_t Take(size_t width) {
    if (!Fits(width)) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += width;
    return value;
  }

  std::span<const uint8_t> bytes_;
  size_t offset_;
  bool failed_ = false;
};

// Little-endian value at a fixed place of a buffer the caller has already sized.
inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadLe64(const uint8_t* p) {
  return static_cast<uint64_t>(LoadLe32(p)) | (static_cast<uint64_t>(LoadLe32(p + 4)) << 32);
}

}  // namespace archive

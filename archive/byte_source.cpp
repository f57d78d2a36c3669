// Byte sources: the common exact read and the in-memory source.
#include "archive/byte_source.h"

#include <algorithm>
#include <cstring>

#include "archive/runtime_errors.h"

namespace archive {

void ByteSource::ReadExact(std::span<uint8_t> dst) {
  if (Read(dst) != dst.size()) throw StreamReadError();
}

size_t MemorySource::Read(std::span<uint8_t> dst) {
  const auto size = static_cast<int64_t>(bytes_.size());
  if (position_ >= size) return 0;
  const size_t n = static_cast<size_t>(std::min<int64_t>(size - position_, static_cast<int64_t>(dst.size())));
  if (n == 0) return 0;  // an empty span may have no storage at all
  std::memcpy(dst.data(), bytes_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

}  // namespace archive

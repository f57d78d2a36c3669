// The in-memory byte sink.
#include "archive/byte_sink.h"

#include <cstring>

namespace archive {

size_t MemorySink::Write(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  const size_t end = position_ + bytes.size();
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + position_, bytes.data(), bytes.size());
  position_ = end;
  return bytes.size();
}

}  // namespace archive

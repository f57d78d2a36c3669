// The in-memory byte sink.
#include "archive/byte_sink.h"

#include <algorithm>
#include <cstring>

namespace archive {

size_t MemorySink::Write(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  if (position_ > limit_ || bytes.size() > limit_ - position_) {
    overflowed_ = true;
    return 0;
  }
  const size_t end = position_ + bytes.size();
  if (position_ > data_.size()) data_.resize(position_);  // a seek past the end leaves zeros
  // Overwrite what is there, append the rest (appending does not zero-fill first).
  const size_t overlap = std::min(bytes.size(), data_.size() - position_);
  if (overlap > 0) std::memcpy(data_.data() + position_, bytes.data(), overlap);
  data_.insert(data_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(overlap), bytes.end());
  position_ = end;
  return bytes.size();
}

}  // namespace archive

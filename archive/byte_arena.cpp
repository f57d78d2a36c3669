// ByteArena: mapped blocks that grow by doubling; a request larger than a block gets a block of its own size.
#include "archive/byte_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace archive {

uint8_t* ByteArena::Reserve(size_t count) {
  if (blocks_.empty() || capacity_ - used_ < count) {
    const size_t next = blocks_.empty() ? kFirstBlock : std::min(capacity_ * 2, kLargestBlock);
    const size_t size = std::max(next, count);
    blocks_.reserve(blocks_.size() + 1);
    void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    blocks_.push_back(Block{static_cast<uint8_t*>(bytes), size});
    capacity_ = size;
    used_ = 0;
  }
  return blocks_.back().bytes + used_;
}

std::span<const uint8_t> ByteArena::Commit(size_t used) {
  if (blocks_.empty()) return {};
  const uint8_t* start = blocks_.back().bytes + used_;
  used_ += used;
  return {start, used};
}

std::span<const uint8_t> ByteArena::Copy(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
  return Commit(bytes.size());
}

void ByteArena::Clear() noexcept {
  for (const Block& block : blocks_) ::munmap(block.bytes, block.size);
  blocks_.clear();
  used_ = 0;
  capacity_ = 0;
}

}  // namespace archive

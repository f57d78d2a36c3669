// ByteArena: mapped blocks that grow by doubling; a request larger than a block gets a block of its own size.
#include "archive/byte_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace archive {

uint8_t* ByteArena::Reserve(size_t count) {
  // A new block is mapped only when the last one lacks room for count; room left in earlier blocks
  // is abandoned.
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < count) {
    // Doubling continues from the last block's size: after a 20000-byte block made for one large
    // request, the next is min(40000, 1 MiB).
    const size_t next = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
    const size_t size = std::max(next, count);
    // Growing the vector before mapping means push_back cannot throw afterwards and leave the
    // mapping unrecorded.
    blocks_.reserve(blocks_.size() + 1);
    void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    blocks_.push_back(Block{static_cast<uint8_t*>(bytes), size, 0});
  }
  return blocks_.back().bytes + blocks_.back().used;
}

std::span<const uint8_t> ByteArena::Commit(size_t used) {
  if (blocks_.empty()) return {};
  Block& last = blocks_.back();
  const uint8_t* start = last.bytes + last.used;
  // used must not exceed the count last reserved, or the block's end is passed.
  last.used += used;
  return {start, used};
}

std::span<const uint8_t> ByteArena::Copy(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
  return Commit(bytes.size());
}

void ByteArena::Clear() noexcept {
  // Each block is unmapped with its full mapped size, not just its committed bytes.
  for (const Block& block : blocks_) ::munmap(block.bytes, block.size);
  blocks_.clear();
}

}  // namespace archive

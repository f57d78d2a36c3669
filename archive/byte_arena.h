// Storage for the bytes an open archive's entries own (names, comments, extra fields): a few large
// blocks instead of one allocation per entry, and nothing moves once written. The blocks are
// mapped from the system directly, so releasing them (a Close, an open that ran out of memory)
// gives the memory back at once rather than to a heap that may keep it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace archive {

class ByteArena {
 public:
  ByteArena() = default;
  ~ByteArena() { Clear(); }
  ByteArena(const ByteArena&) = delete;
  ByteArena& operator=(const ByteArena&) = delete;

  // Room for up to count bytes at the end of the arena; Commit says how many of them were used.
  // Raises std::bad_alloc when the system has no memory for a new block.
  [[nodiscard]] uint8_t* Reserve(size_t count);
  // Keeps the first used bytes of the last Reserve; they stay valid until Clear.
  [[nodiscard]] std::span<const uint8_t> Commit(size_t used);
  [[nodiscard]] std::span<const uint8_t> Copy(std::span<const uint8_t> bytes);
  // A value-initialised T that stays where it is until Clear; T must need no destructor.
  template <class T>
  [[nodiscard]] T* New() {
    static_assert(std::is_trivially_destructible_v<T>);
    uint8_t* room = Reserve(sizeof(T) + alignof(T));
    const size_t pad = (alignof(T) - reinterpret_cast<uintptr_t>(room) % alignof(T)) % alignof(T);
    (void)Commit(pad + sizeof(T));
    return new (room + pad) T{};
  }
  // Releases every block.
  void Clear() noexcept;
  // Calls visit(bytes) with the committed bytes of each block, in the order they were committed.
  template <class Visit>
  void ForEachBlock(Visit visit) const {
    for (const Block& block : blocks_) visit(std::span<const uint8_t>(block.bytes, block.used));
  }

 private:
  // Blocks double from 4 KiB up to 1 MiB, so a small archive costs little and a large one few blocks.
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kLargestBlock = 1u << 20;

  struct Block {
    uint8_t* bytes;
    size_t size;
    size_t used;  // bytes committed
  };
  std::vector<Block> blocks_;
};

}  // namespace archive

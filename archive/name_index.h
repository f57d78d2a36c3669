// The names of the directory slots, kept once in contiguous blocks, with a hashed lookup by name
// that ignores case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/byte_arena.h"

namespace archive {

class NameIndex {
 public:
  NameIndex() = default;

  // Keeps a copy of name as the next slot; the kept bytes stay valid until Clear.
  std::string_view Append(std::string_view name);
  // The same for a name written in place: fill receives room for maxLength bytes and returns how
  // many it wrote. Saves the copy when a name is converted on its way in.
  template <class Fill>
  std::string_view AppendWith(size_t maxLength, Fill fill) {
    // Each name is kept behind its length, so the slots can be found again without a list of them.
    uint8_t* room = arena_.Reserve(kLengthSize + maxLength);
    const auto length = static_cast<uint32_t>(fill(reinterpret_cast<char*>(room + kLengthSize)));
    for (size_t i = 0; i < kLengthSize; ++i) room[i] = static_cast<uint8_t>(length >> (8 * i));
    const std::span<const uint8_t> kept = arena_.Commit(kLengthSize + length);
    Enter();
    return {reinterpret_cast<const char*>(kept.data()) + kLengthSize, length};
  }
  void Clear() noexcept;

  int32_t Count() const { return count_; }
  // The name of slot i as kept, and lower-cased by the user's locale.
  std::string_view Name(int32_t i) const;
  std::string Slot(int32_t i) const;
  // Slot number of name (case ignored), the latest of equal names, or -1.
  int32_t Find(std::string_view name);
  // Buckets of the lookup table; 0 while the table is discarded (the next Find builds a larger one).
  int32_t BucketCount() const { return bucketCount_; }

 private:
  static constexpr int32_t kInitialBuckets = 1000;
  static constexpr size_t kLengthSize = 4;

  void Enter();
  void EnterPendingSlots();

  ByteArena arena_;
  int32_t count_ = 0;
  // Where each slot's name is, listed only when a name is asked for by number: an open that
  // never looks a name up does not pay for the list.
  mutable std::vector<std::string_view> names_;
  // The table is kept in step with the slots lazily: a slot is entered when the next Find needs it,
  // which gives the same chains as entering it on Append, without the cost when nobody looks up.
  int32_t bucketCount_ = kInitialBuckets;
  std::vector<int32_t> heads_;  // first slot of each bucket's chain, -1 when empty
  std::vector<int32_t> next_;   // next slot in the chain of each entered slot, -1 ends it
};

}  // namespace archive

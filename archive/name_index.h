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
    char* room = reinterpret_cast<char*>(arena_.Reserve(maxLength));
    const std::span<const uint8_t> kept = arena_.Commit(fill(room));
    return Enter({reinterpret_cast<const char*>(kept.data()), kept.size()});
  }
  void Clear() noexcept;

  int32_t Count() const { return static_cast<int32_t>(names_.size()); }
  // The name of slot i as kept, and lower-cased by the user's locale.
  std::string_view Name(int32_t i) const { return names_[static_cast<size_t>(i)]; }
  std::string Slot(int32_t i) const;
  // Slot number of name (case ignored), the latest of equal names, or -1.
  int32_t Find(std::string_view name);
  // Buckets of the lookup table; 0 while the table is discarded (the next Find builds a larger one).
  int32_t BucketCount() const { return bucketCount_; }

 private:
  static constexpr int32_t kInitialBuckets = 1000;

  std::string_view Enter(std::string_view kept);
  void EnterPendingSlots();

  ByteArena arena_;
  std::vector<std::string_view> names_;
  // The table is kept in step with the slots lazily: a slot is entered when the next Find needs it,
  // which gives the same chains as entering it on Append, without the cost when nobody looks up.
  int32_t bucketCount_ = kInitialBuckets;
  std::vector<int32_t> heads_;  // first slot of each bucket's chain, -1 when empty
  std::vector<int32_t> next_;   // next slot in the chain of each entered slot, -1 ends it
};

}  // namespace archive

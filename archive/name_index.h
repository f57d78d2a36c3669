// Lower-cased entry names, one per directory slot, with a hashed lookup by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archive {

class NameIndex {
 public:
  NameIndex();

  // Appends the lower-cased form of name as the next slot.
  void Append(const std::string& name);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(slots_.size()); }
  const std::string& Slot(int32_t i) const { return slots_[static_cast<size_t>(i)]; }
  // Slot number of name (case ignored), the latest of equal names, or -1.
  int32_t Find(const std::string& name);
  // Buckets of the lookup table; 0 while the table is discarded (it is rebuilt by the next Find).
  int32_t BucketCount() const { return static_cast<int32_t>(buckets_.size()); }

 private:
  struct Node {
    std::string Key;
    int32_t Slot;
    int32_t Next;  // index into nodes_, -1 ends the chain
  };
  static constexpr int32_t kInitialBuckets = 1000;

  static uint32_t Hash(const std::string& key);
  void Insert(int32_t slot);
  void ResetTable(size_t buckets);

  std::vector<std::string> slots_;
  // Head node per bucket, -1 when empty. No buckets: the table was discarded for growing past
  // five names a bucket, and the next Find builds a larger one from the slots.
  std::vector<int32_t> buckets_;
  std::vector<Node> nodes_;
};

}  // namespace archive

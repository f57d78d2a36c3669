// NameIndex: the lower-cased names of the directory slots and their chained hash table.
#include "archive/name_index.h"

#include <algorithm>

#include "archive/ansi_case.h"

namespace archive {

NameIndex::NameIndex() { ResetTable(kInitialBuckets); }

uint32_t NameIndex::Hash(const std::string& key) {
  uint32_t h = 0;
  for (char c : key) h = ((h << 2) | (h >> 30)) ^ static_cast<uint8_t>(c);
  return h;
}

void NameIndex::ResetTable(size_t buckets) {
  buckets_.assign(buckets, -1);
  nodes_.clear();
}

// New nodes go to the head of their chain, so among equal names the latest slot is found first.
void NameIndex::Insert(int32_t slot) {
  std::string key = AnsiUpper(slots_[static_cast<size_t>(slot)]);
  const size_t bucket = Hash(key) % buckets_.size();
  nodes_.push_back(Node{std::move(key), slot, buckets_[bucket]});
  buckets_[bucket] = static_cast<int32_t>(nodes_.size() - 1);
}

void NameIndex::Append(const std::string& name) {
  slots_.push_back(AnsiLower(name));
  if (buckets_.empty()) return;
  Insert(static_cast<int32_t>(slots_.size() - 1));
  // Chains longer than five on average: drop the table; the next lookup builds a larger one.
  if (slots_.size() > 5 * buckets_.size()) {
    buckets_.clear();
    nodes_.clear();
  }
}

void NameIndex::Clear() {
  slots_.clear();
  if (!buckets_.empty()) ResetTable(buckets_.size());
}

int32_t NameIndex::Find(const std::string& name) {
  if (buckets_.empty()) {
    ResetTable(std::max<size_t>(slots_.size(), kInitialBuckets));
    for (int32_t i = 0; i < Count(); ++i) Insert(i);
  }
  const std::string key = AnsiUpper(name);
  for (int32_t n = buckets_[Hash(key) % buckets_.size()]; n >= 0; n = nodes_[static_cast<size_t>(n)].Next)
    if (nodes_[static_cast<size_t>(n)].Key == key) return nodes_[static_cast<size_t>(n)].Slot;
  return -1;
}

}  // namespace archive

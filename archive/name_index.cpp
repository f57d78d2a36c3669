// NameIndex: slots in arena blocks and a chained hash table over their keys.
//
// The key of a slot is its lower-cased name upper-cased again, the key of a looked-up text the text
// upper-cased: both are computed byte by byte through the case tables, never as strings.
#include "archive/name_index.h"

#include <algorithm>
#include <array>

#include "archive/case_tables.h"

namespace archive {
namespace {

struct KeyMaps {
  std::array<uint8_t, 256> slot{};  // a slot's byte (lower-cased, then upper-cased)
  std::array<uint8_t, 256> text{};  // a looked-up text's byte (upper-cased)
};

const KeyMaps& Keys() {
  static const KeyMaps maps = [] {
    const CaseTables& t = DefaultCaseTables();
    KeyMaps m;
    for (int c = 0; c < 256; ++c) {
      m.slot[c] = t.Upper[t.Lower[c]];
      m.text[c] = t.Upper[c];
    }
    return m;
  }();
  return maps;
}

uint32_t Hash(std::string_view bytes, const std::array<uint8_t, 256>& key) {
  uint32_t h = 0;
  for (char c : bytes) h = ((h << 2) | (h >> 30)) ^ key[static_cast<uint8_t>(c)];
  return h;
}

}  // namespace

std::string_view NameIndex::Append(std::string_view name) {
  return AppendWith(name.size(), [name](char* room) {
    std::copy(name.begin(), name.end(), room);
    return name.size();
  });
}

void NameIndex::Enter() {
  ++count_;
  // Chains longer than five on average: drop the table; the next lookup builds a larger one.
  if (bucketCount_ != 0 && count_ > 5 * bucketCount_) {
    bucketCount_ = 0;
    heads_.clear();
    next_.clear();
  }
}

std::string_view NameIndex::Name(int32_t i) const {
  if (names_.size() != static_cast<size_t>(count_)) {
    names_.clear();
    names_.reserve(static_cast<size_t>(count_));
    arena_.ForEachBlock([this](std::span<const uint8_t> block) {
      for (size_t at = 0; at + kLengthSize <= block.size();) {
        uint32_t length = 0;
        for (size_t k = 0; k < kLengthSize; ++k) length |= static_cast<uint32_t>(block[at + k]) << (8 * k);
        names_.emplace_back(reinterpret_cast<const char*>(block.data()) + at + kLengthSize, length);
        at += kLengthSize + length;
      }
    });
  }
  return names_[static_cast<size_t>(i)];
}

void NameIndex::Clear() noexcept {
  count_ = 0;
  names_.clear();
  arena_.Clear();
  heads_.clear();
  next_.clear();
}

std::string NameIndex::Slot(int32_t i) const {
  const CaseTables& t = DefaultCaseTables();
  std::string slot(Name(i));
  for (char& c : slot) c = static_cast<char>(t.Lower[static_cast<uint8_t>(c)]);
  return slot;
}

// New slots go to the head of their chain, so among equal names the latest slot is found first.
void NameIndex::EnterPendingSlots() {
  if (bucketCount_ == 0) bucketCount_ = std::max<int32_t>(Count(), kInitialBuckets);
  if (heads_.empty()) heads_.assign(static_cast<size_t>(bucketCount_), -1);
  const KeyMaps& keys = Keys();
  for (auto slot = static_cast<int32_t>(next_.size()); slot < Count(); ++slot) {
    int32_t& head = heads_[Hash(Name(slot), keys.slot) % static_cast<uint32_t>(bucketCount_)];
    next_.push_back(head);
    head = slot;
  }
}

int32_t NameIndex::Find(std::string_view name) {
  EnterPendingSlots();
  const KeyMaps& keys = Keys();
  const auto sameKey = [&keys, name](std::string_view slot) {
    return slot.size() == name.size() &&
           std::equal(slot.begin(), slot.end(), name.begin(), [&keys](char s, char n) {
             return keys.slot[static_cast<uint8_t>(s)] == keys.text[static_cast<uint8_t>(n)];
           });
  };
  for (int32_t slot = heads_[Hash(name, keys.text) % static_cast<uint32_t>(bucketCount_)]; slot >= 0;
       slot = next_[static_cast<size_t>(slot)])
    if (sameKey(Name(slot))) return slot;
  return -1;
}

}  // namespace archive

// The history of a run: one 8-byte entry per bus cycle a controller latched (a falling edge of E),
// nothing for pauses or other reads, so that the glass after any script line can be rebuilt by
// replaying the cycles up to it into the controllers as the run found them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/hd44780.h"

namespace display {

class BusHistory {
 public:
  static constexpr uint8_t kRs = 0x01;
  static constexpr uint8_t kRead = 0x02;
  static constexpr uint8_t kSecond = 0x04;   // the second controller's (E2)
  static constexpr uint8_t kIgnored = 0x08;  // the controller was busy and ignored it

  // The controllers as the run found them; the history starts empty.
  void BeginRun(const Hd44780& first, const Hd44780& second) {
    runStart_[0] = first;
    runStart_[1] = second;
    size_ = 0;
  }

  // A cycle of `line`: the byte latched by a write (nothing for a read) and kRs/kRead/... flags.
  // The vector is only the storage, kept from run to run, so that a cycle costs a few stores.
  [[gnu::always_inline]] inline void Record(int line, uint8_t value, uint8_t flags) {
    if (size_ == room_) [[unlikely]] Grow();
    Cycle& cycle = cycles_[size_++];
    cycle.line = line;
    cycle.value = value;
    cycle.flags = flags;
  }

  // The two controllers after every cycle of the lines up to `line` (0: as the run found them).
  void Replay(int line, Hd44780 (&chips)[2]) const;

 private:
  struct Cycle {
    int32_t line = 0;
    uint8_t value = 0;
    uint8_t flags = 0;
  };
  static_assert(sizeof(Cycle) == 8, "the history's entry size is part of its memory bound");

  [[gnu::noinline]] void Grow() {
    cycles_.resize(std::max<size_t>(1024, 2 * size_));
    room_ = cycles_.size();
  }

  std::vector<Cycle> cycles_;
  size_t size_ = 0;
  size_t room_ = 0;  // cycles_.size()
  Hd44780 runStart_[2];
};

}  // namespace display

// Rebuilding the controllers after a script line from the recorded bus cycles.
#include "display/bus_history.h"

namespace display {

void BusHistory::Replay(int line, Hd44780 (&chips)[2]) const {
  chips[0] = runStart_[0];
  chips[1] = runStart_[1];
  for (size_t i = 0; i < size_; ++i) {
    const Cycle& cycle = cycles_[i];
    if (cycle.line > line) continue;
    if (cycle.flags & kIgnored) continue;
    Hd44780& chip = chips[(cycle.flags & kSecond) ? 1 : 0];
    const bool rs = (cycle.flags & kRs) != 0;
    if (cycle.flags & kRead) {
      (void)chip.EndRead(rs);
    } else {
      (void)chip.Write(rs, cycle.value);
    }
  }
}

}  // namespace display

// This thread's processor time, for benchmarks that compare two sides in the same iterations.
#pragma once

#include <time.h>

namespace bench_support {

// Seconds of processor time this thread has used: the machine may be shared, and time spent
// waiting for a processor belongs to neither side.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace bench_support

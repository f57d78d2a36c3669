// Available physical memory on Linux.
#include "archive/available_memory.h"

#include <sys/sysinfo.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace archive {

uint64_t AvailablePhysicalMemory() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kib = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f) != nullptr) {
      // Only a line that begins "MemAvailable:" matches, and the value in kB is multiplied by 1024
      // below to give bytes.
      if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
        found = true;
        break;
      }
    }
    std::fclose(f);
    if (found) return static_cast<uint64_t>(kib) * 1024;
  }
  struct sysinfo info {};
  // sysinfo counts in units of mem_unit bytes, so the product gives bytes; when both sources fail
  // the result is 0.
  if (sysinfo(&info) == 0) return static_cast<uint64_t>(info.freeram) * info.mem_unit;
  return 0;
}

uint64_t RecentAvailablePhysicalMemory() {
  using Clock = std::chrono::steady_clock;
  static std::mutex mutex;
  static Clock::time_point readAt;
  static uint64_t bytes = 0;
  static bool read = false;
  // The static cache is shared by all callers and the mutex guards it; it is read again on the
  // first call or once a second has passed.
  const std::lock_guard<std::mutex> lock(mutex);
  const Clock::time_point now = Clock::now();
  if (!read || now - readAt >= std::chrono::seconds(1)) {
    bytes = AvailablePhysicalMemory();
    readAt = now;
    read = true;
  }
  return bytes;
}

}  // namespace archive

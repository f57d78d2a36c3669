// Available physical memory, for sizing the extraction chunks.
#pragma once

#include <cstdint>

namespace archive {

// Bytes of physical memory available without swapping (MemAvailable), or the free memory that
// sysinfo reports when /proc/meminfo cannot be read.
[[nodiscard]] uint64_t AvailablePhysicalMemory();

// The same, read at most once a second: the figure only sizes chunks, and a window that extracts
// a picture and a script per click need not read /proc/meminfo for each.
[[nodiscard]] uint64_t RecentAvailablePhysicalMemory();

}  // namespace archive

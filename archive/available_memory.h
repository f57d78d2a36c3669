// Available physical memory, for sizing the extraction chunks.
#pragma once

#include <cstdint>

namespace archive {

// Bytes of physical memory available without swapping (MemAvailable), or the free memory that
// sysinfo reports when /proc/meminfo cannot be read.
[[nodiscard]] uint64_t AvailablePhysicalMemory();

}  // namespace archive

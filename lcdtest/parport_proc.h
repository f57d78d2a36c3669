// What the kernel tells about its parallel ports under /proc/sys/dev/parport.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace lcdtest {

// The base address of port `name` ("parport0"): the first number of
// <procRoot>/sys/dev/parport/<name>/base-addr, which the kernel writes as "base<TAB>base_hi" in
// decimal. Nothing when the file is missing or does not start with a number.
[[nodiscard]] std::optional<uint32_t> ReadParportBase(const std::filesystem::path& procRoot, std::string_view name);

}  // namespace lcdtest

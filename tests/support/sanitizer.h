// Whether the tests run under a sanitizer: those reserve terabytes of address space for their
// shadow memory, so no test can hold a process to an address-space limit there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define LCDTEST_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define LCDTEST_UNDER_SANITIZER 1
#endif
#endif

namespace test_support {

#ifdef LCDTEST_UNDER_SANITIZER
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif

}  // namespace test_support

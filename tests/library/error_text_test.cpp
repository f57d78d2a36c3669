// The texts errors show the user.
#include "library/error_text.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// bad_array_new_length derives from bad_alloc and gets the same sentence. A runtime_error yields
// its own what() text.
TEST(ErrorText, RunningOutOfMemoryReadsAsASentenceOthersAsTheirMessage) {
  EXPECT_EQ(library::ErrorText(std::bad_alloc()), "Not enough memory for this operation");
  EXPECT_EQ(library::ErrorText(std::bad_array_new_length()), "Not enough memory for this operation");
  EXPECT_EQ(library::ErrorText(std::runtime_error("Stream read error")), "Stream read error");
}

}  // namespace

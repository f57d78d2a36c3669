// What an error says to the user, for the window's error box and lcdtool's messages.
#pragma once

#include <exception>
#include <string>

namespace library {

// The error's message in Windows-1251. Running out of memory gets a sentence a user can act on
// instead of the runtime's "std::bad_alloc".
std::string ErrorText(const std::exception& error);

}  // namespace library

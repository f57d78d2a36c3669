// Error messages as the user reads them.
#include "library/error_text.h"

#include <new>

namespace library {

std::string ErrorText(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return "Not enough memory for this operation";
  }
  return error.what();
}

}  // namespace library

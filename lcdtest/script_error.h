// Errors a script run raises; their messages are Windows-1251 texts shown to the user as they are.
#pragma once

#include <stdexcept>
#include <string>

namespace lcdtest {

// Any failure that stops a script run.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The script has fewer than the nine header lines: "List index out of bounds (N)", N being the
// number of lines it has (the index of the first missing one).
class ListIndexError : public ScriptError {
 public:
  explicit ListIndexError(int index);
};

// A header line, a pause operand or a list item is not a hexadecimal number:
// "'$TEXT' is not a valid integer value".
class ConversionError : public ScriptError {
 public:
  explicit ConversionError(const std::string& convertedText);
};

}  // namespace lcdtest

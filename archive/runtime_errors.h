// Runtime failures that pass through the archive layer unchanged (they are not ArchiveError).
#pragma once

#include <stdexcept>
#include <string>

namespace archive {

// A read that had to deliver a given number of bytes came up short.
class StreamReadError : public std::runtime_error {
 public:
  StreamReadError() : std::runtime_error("Stream read error") {}
};

// The archive file exists but could not be opened or locked:
// "Cannot open file "<full path>". <system error text>".
class FileOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace archive

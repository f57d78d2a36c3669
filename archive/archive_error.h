// The archive reader's error: a native number, a message index and a composed message.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <variant>

namespace archive {

class ArchiveReader;

// One argument of the formatting constructor: text for "%s", integer for "%d".
using FormatArg = std::variant<std::string, int64_t>;

class ArchiveError : public std::runtime_error {
 public:
  // Plain: the table text is used as it stands ("%s" stays literal).
  ArchiveError(int32_t nativeError, const ArchiveReader* owner);
  // Formatting: the table text is filled with args before the owner prefix is added.
  ArchiveError(int32_t nativeError, std::initializer_list<FormatArg> args, const ArchiveReader* owner);

  int32_t NativeError() const { return native_; }
  int32_t ErrorCode() const { return code_; }

 private:
  int32_t native_;
  int32_t code_;
};

}  // namespace archive

// The archive reader's error: a native number, a message index and a composed message.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace archive {

// The native numbers this reader raises. Every number from 0 to 60 has a message (the two tables
// in archive_error.cpp); these are the ones its own paths use.
enum NativeNumber : int32_t {
  kNativeEntryCopyIndex = 2,       // directory entry copy: index outside the entries
  kNativeEntryRefIndex = 3,        // directory entry reference: index outside the entries
  kNativeNoSource = 6,             // a source that is not there
  kNativeEntryFailed = 8,          // size, CRC, method or decoding of an entry failed
  kNativeBlankFileName = 10,
  kNativeFileNotFound = 12,        // formatted with the file name
  kNativeNotOpen = 13,
  kNativeEntryNotFound = 15,       // formatted with the entry name
  kNativeExtractIndex = 16,        // extraction: index outside the entries
  kNativeUpdatePending = 26,
  kNativeInMemoryCreateOnly = 28,
  kNativeReadOnly = 32,            // creating an archive is refused
  kNativeInvalidArchive = 35,
  kNativeNoZip64EndRecord = 40,
  kNativeDeflate64 = 55,
};

// One argument of the formatting constructor: text for "%s", integer for "%d".
using FormatArg = std::variant<std::string, int64_t>;

class ArchiveError : public std::runtime_error {
 public:
  // owner: the name of the raising component, which heads the message; empty for none.
  // Plain: the table text is used as it stands ("%s" stays literal).
  explicit ArchiveError(int32_t nativeError, std::string_view owner = {});
  // Formatting: the table text is filled with args before the owner prefix is added.
  ArchiveError(int32_t nativeError, std::initializer_list<FormatArg> args, std::string_view owner);

  int32_t NativeError() const { return native_; }
  int32_t ErrorCode() const { return code_; }

 private:
  int32_t native_;
  int32_t code_;
};

}  // namespace archive

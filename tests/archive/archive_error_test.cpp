// ArchiveError: native number to message index, message texts and the composed message.
#include "archive/archive_error.h"

#include <gtest/gtest.h>

#include <string_view>

namespace archive {
namespace {

// Holds a native number, the message index it should map to, and the start of its text.
struct CodeCase {
  int32_t native;
  int32_t code;
  const char* text;
};

TEST(ArchiveErrorTest, MapsEachNativeNumberToItsMessage) {
  const CodeCase cases[] = {
      {0, 0, "Unknown error"},
      {2, 1, "Index out of bounds"},
      {3, 1, "Index out of bounds"},
      {5, 2, "Invalid compression mode. Mode must be in [0-9] range"},
      {8, 4, "Invalid size or check sum of file or unsupported compression format"},
      {10, 5, "File name is blank. Specify appropriate file name"},
      {13, 7, "Archive is not open"},
      {14, 7, "Archive is not open"},
      {16, 1, "Index out of bounds"},
      {26, 13, "Cannot proceed when update is not ended. Preceding EndUpdate call is required."},
      {28, 15, "In-memory archive can be created only"},
      {32, 16, "File is open in read-only mode"},
      {35, 18, "Invalid archive file."},
      {37, 20, "Archive is open. You should close it beore performing this operation."},
      {40, 22, "Cannot find Zip64 directory end record"},
      {44, 24, "Cannot open archive file. Opening aborted or invalid file"},
      {55, 32, "Deflate64 compression method is not supported"},
      {57, 27, "Archive is damaged. Open failed"},
      {59, 33, "MakeSFX error"},
      {61, 0, "Unknown error"},
      {-1, 0, "Unknown error"},
      {1000, 0, "Unknown error"},
  };
  for (const auto& c : cases) {
    const ArchiveError e(c.native);
    EXPECT_EQ(e.NativeError(), c.native);
    EXPECT_EQ(e.ErrorCode(), c.code) << "native " << c.native;
    // Only a prefix of what() is compared, because what() also carries the " - Native error: "
    // suffix; a what() shorter than the text gives a shorter substring, so the check fails.
    EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.text).size()), c.text) << "native " << c.native;
  }
}

TEST(ArchiveErrorTest, NativeNumbersSharingATextGiveTheSameCode) {
  // Several native numbers share a text, and each of them must map to that text's single index: 6
  // in the first group and 1 in the second.
  for (int32_t native : {11, 12, 15, 18, 30, 31, 38, 42, 53, 54}) EXPECT_EQ(ArchiveError(native).ErrorCode(), 6);
  for (int32_t native : {1, 2, 3, 4, 7, 16, 21, 24}) EXPECT_EQ(ArchiveError(native).ErrorCode(), 1);
}

TEST(ArchiveErrorTest, NoNativeNumberReachesTheUnusedOrHashedListSlots) {
  for (int32_t native = 0; native <= 60; ++native) {
    const int32_t code = ArchiveError(native).ErrorCode();
    // For every native number from 0 to 60 the code is either -1 or an index from 0 to 33.
    EXPECT_TRUE(code == -1 || (code >= 0 && code <= 33)) << "native " << native << " code " << code;
  }
}

struct MessageCase {
  const char* name;
  int32_t native;
  std::initializer_list<FormatArg> args;
  bool formatting;
  // A null owner is turned into an empty view; the cases show that an empty owner and no owner
  // both leave out the prefix.
  const char* ownerName;  // nullptr: no owner
  const char* expected;
};

TEST(ArchiveErrorTest, ComposesOwnerTextAndNativeSuffix) {
  // Every message ends with " - Native error: " and the number padded to five digits (15 gives
  // 00015, 12345 is unchanged); a non-empty owner adds "Owner: " in front; native 60 has an empty
  // text.
  const MessageCase cases[] = {
      {"owner prefix and formatted name", 15, {std::string("Cat\\Mod\\Data.ini")}, true, "Archiver",
       "Archiver: File \"Cat\\Mod\\Data.ini\" not found - Native error: 00015"},
      {"missing archive", 12, {std::string("data.zip")}, true, "Archiver",
       "Archiver: File \"data.zip\" not found - Native error: 00012"},
      {"no owner", 35, {}, false, nullptr, "Invalid archive file. - Native error: 00035"},
      {"owner with empty name adds no prefix", 13, {}, false, "", "Archive is not open - Native error: 00013"},
      {"plain constructor keeps the placeholder", 15, {}, false, "Archiver",
       "Archiver: File \"%s\" not found - Native error: 00015"},
      {"integers fill %d", 34, {int64_t{10}, int64_t{-3}}, true, nullptr,
       "Invalid compressed size, rfs.size = 10, count = -3 - Native error: 00034"},
      {"native 60 has no text", 60, {}, false, "Archiver", "Archiver:  - Native error: 00060"},
      {"native 60 without owner", 60, {}, false, nullptr, " - Native error: 00060"},
      {"unknown number keeps its own suffix", 61, {}, false, nullptr, "Unknown error - Native error: 00061"},
      {"five digits are not padded", 12345, {}, false, nullptr, "Unknown error - Native error: 12345"},
      {"single digit", 8, {}, false, nullptr,
       "Invalid size or check sum of file or unsupported compression format - Native error: 00008"},
  };
  for (const auto& c : cases) {
    const std::string_view owner = c.ownerName != nullptr ? c.ownerName : "";
    // Only the formatting constructor fills %s and %d from args; the plain one leaves the
    // placeholders in the text as they are.
    const ArchiveError e = c.formatting ? ArchiveError(c.native, c.args, owner) : ArchiveError(c.native, owner);
    EXPECT_STREQ(e.what(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace archive

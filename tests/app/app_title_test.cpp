// The application's title and the full-stop rule of error messages.
#include "app/app_title.h"

#include <gtest/gtest.h>

#include "tests/app/qt_print.h"

namespace app {
namespace {

// Lowering covers Cyrillic as well as Latin letters, only the file name's first dot cuts the
// title, and a name that starts with a dot gives an empty title.
TEST(ApplicationTitle, IsTheFileNameUpToTheFirstDotWithAllButTheFirstCharacterLowered) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"lcdtest", "lcdtest"},
      {"./build/app/lcdtest", "lcdtest"},
      {"/opt/LCDTEST.EXE", "Lcdtest"},
      {"LcdTest.tar.gz", "Lcdtest"},
      {"/usr/bin/my.prog/run", "run"},  // a dot in a folder name is not the file's
      {"ЖКТест.bin", "Жктест"},
      {".hidden", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplicationTitle(c.path), QString::fromUtf8(c.title)) << c.path;
  }
}

// The full stop is 0x2E: a digit or letter sorts after it and gets one, while a quote, bracket or
// blank sorts before it and a full stop equals it, so none is added. The high Cyrillic byte must
// also count as after, and an empty message stays empty.
TEST(WithFullStop, AppendsAFullStopOnlyWhenTheLastByteSortsAfterTheFullStop) {
  const struct {
    std::string message;
    std::string shown;
  } cases[] = {
      {"'$XYZ' is not a valid integer value", "'$XYZ' is not a valid integer value."},
      {"List index out of bounds (3)", "List index out of bounds (3)"},
      {"Cannot open file \"data.zip\"", "Cannot open file \"data.zip\""},
      {"Already done.", "Already done."},
      {"Error 42", "Error 42."},
      {"\xCD\xE5\xF2 \xF4\xE0\xE9\xEB\xE0", "\xCD\xE5\xF2 \xF4\xE0\xE9\xEB\xE0."},  // Cyrillic letter
      {"ends in a blank ", "ends in a blank "},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithFullStop(c.message), c.shown) << c.message;
  }
}

}  // namespace
}  // namespace app

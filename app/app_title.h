// The application's title and the text rules of its message boxes.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace app {

// The program file's name without directory and without everything from its first "." on,
// every character after the first in lower case: "/opt/LCDTEST.EXE" gives "Lcdtest".
// The path is the file system's (UTF-8); lower-casing is Unicode-aware.
[[nodiscard]] QString ApplicationTitle(std::string_view programPath);

// An error message as the error box shows it: a full stop is appended when the last byte
// (Windows-1251) sorts after "."; letters and digits get one, ")", '"' and "." do not.
[[nodiscard]] std::string WithFullStop(std::string message);

}  // namespace app

// The usage error of every lcdtool command, apart so that the in-process port tests link it alone.
#include <cstdio>

#include "cli/terminal.h"

namespace cli {

int UsageError(std::string_view command, std::string_view message) {
  std::fflush(stdout);
  std::fprintf(stderr, "lcdtool: %.*s\nTry 'lcdtool %.*s --help'.\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(command.size()), command.data());
  return 2;
}

}  // namespace cli

// lcdtest's terminal answers: help, version, no display.
#include "app/command_line.h"

#include <string_view>

namespace app {
namespace {

constexpr const char* kHelp =
    "usage: lcdtest [--port /dev/parportN]\n"
    "       lcdtest --help | --version\n"
    "\n"
    "Opens the window for testing character LCD modules (HD44780 and compatibles) wired to the\n"
    "parallel port. The module library is data.zip in the current directory.\n"
    "\n"
    "  --port /dev/parportN  use this parallel port instead of the first one found\n"
    "  -h, --help            print this help and exit\n"
    "  --version             print the version and exit\n"
    "\n"
    "The toolkit's own options (-platform NAME, -style NAME, ...) are accepted as well.\n"
    "See lcdtest(1) for port permissions and the library layout.\n";

bool IsSet(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool HasUsablePlatform(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
  for (const std::string& arg : args) {
    if (arg == "-platform" || arg == "--platform") return true;
  }
  return IsSet(environment, "QT_QPA_PLATFORM") || IsSet(environment, "DISPLAY") ||
         IsSet(environment, "WAYLAND_DISPLAY");
}

std::optional<int> AnswerOnTerminal(const std::vector<std::string>& args, const EnvironmentLookup& environment,
                                    std::ostream& out, std::ostream& err) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      out << kHelp;
      return 0;
    }
    if (arg == "--version") {
      out << "lcdtest " LCDTEST_VERSION "\n";
      return 0;
    }
  }
  if (!HasUsablePlatform(args, environment)) {
    err << "lcdtest: no graphical display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n";
    return 1;
  }
  return std::nullopt;
}

}  // namespace app

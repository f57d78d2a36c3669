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

// The toolkit's own options, which it takes out of the arguments itself: those followed by a value,
// and those without one. Either may be written with one dash or two.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle", "qwindowicon",
    "style", "stylesheet", "session", "display", "geometry", "title", "name", "fn", "font", "bg", "background",
    "fg", "foreground", "btn", "button", "im", "inputstyle", "visual", "ncols", "cmap", "qmljsdebugger"};
constexpr std::string_view kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// A linear scan, which is enough for these short fixed lists.
template <size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name) {
  for (std::string_view known : names) {
    if (known == name) return true;
  }
  return false;
}

// The usage error of an argument the window does not take; empty when all are fine.
std::string WrongArgument(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything after "--" is an error, and only the first such argument is reported.
    if (arg == "--") {
      if (i + 1 < args.size()) return "unexpected argument '" + args[i + 1] + "'";
      break;
    }
    // Bare words and a lone "-" are rejected.
    if (arg.size() < 2 || arg[0] != '-') return "unexpected argument '" + arg + "'";
    if (arg == "--port") {
      // If "--port" is the last argument, the loop simply ends and no error is reported here.
      ++i;  // its value is checked with the port
      continue;
    }
    if (arg.rfind("--port=", 0) == 0) continue;
    // Strips one or two leading dashes, so "-style" and "--style" both match.
    std::string_view name = std::string_view(arg).substr(arg[1] == '-' ? 2 : 1);
    const size_t equals = name.find('=');
    // The "name=value" form is accepted for options that take a value, such as "--style=fusion". A
    // flag written with "=" falls through to the error.
    if (equals != std::string_view::npos && Contains(kToolkitOptionsWithValue, name.substr(0, equals))) continue;
    if (Contains(kToolkitOptionsWithValue, name)) {
      // The next argument is skipped as this option's value.
      ++i;
      continue;
    }
    if (Contains(kToolkitFlags, name)) continue;
    return "unknown option '" + arg + "'";
  }
  return {};
}

bool IsSet(const EnvironmentLookup& environment, const char* name) {
  // An unset variable and an empty one count the same.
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
  // Help and version are checked before validation, so "--bogus --help" still prints help and
  // returns 0. Scanning stops at "--", so "-- --help" is not help; WrongArgument then rejects it.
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
  // The exit status is 2 for a usage error and 1 for no display. nullopt tells the caller to go on
  // and open the window.
  if (const std::string wrong = WrongArgument(args); !wrong.empty()) {
    err << "lcdtest: " << wrong << "\nTry 'lcdtest --help'.\n";
    return 2;
  }
  if (!HasUsablePlatform(args, environment)) {
    err << "lcdtest: no graphical display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n";
    return 1;
  }
  return std::nullopt;
}

}  // namespace app

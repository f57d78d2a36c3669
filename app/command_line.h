// What lcdtest answers on the terminal before any window exists: --help, --version, usage errors,
// and the refusal to start where no display is reachable (the toolkit would abort with a plugin error).
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

// Reads an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// True when the toolkit has somewhere to draw: a platform chosen explicitly (QT_QPA_PLATFORM or
// -platform among the arguments), or an X11 or Wayland display.
bool HasUsablePlatform(const std::vector<std::string>& args, const EnvironmentLookup& environment);

// The exit status when the program must stop before the window (help and version printed to out,
// a wrong argument or a missing display reported on err); nothing when the window may start.
// args excludes argv[0]. Known are --port (its value is checked by the window's port option) and
// the toolkit's own options; any other option, and any argument that is no option, is a usage
// error (status 2), so that a mistyped option is not silently dropped.
std::optional<int> AnswerOnTerminal(const std::vector<std::string>& args, const EnvironmentLookup& environment,
                                    std::ostream& out, std::ostream& err);

}  // namespace app

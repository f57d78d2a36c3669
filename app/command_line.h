// What lcdtest answers on the terminal before any window exists: --help, --version, and the
// refusal to start where no display is reachable (the toolkit would abort with a plugin error).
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
// a missing display reported on err); nothing when the window may start. args excludes argv[0].
// Options this function does not know are left to the window's own parsing.
std::optional<int> AnswerOnTerminal(const std::vector<std::string>& args, const EnvironmentLookup& environment,
                                    std::ostream& out, std::ostream& err);

}  // namespace app

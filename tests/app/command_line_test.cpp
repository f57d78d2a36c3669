// What lcdtest answers on the terminal before a window exists.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace app {
namespace {

// kWindow means AnswerOnTerminal gives no status and prints nothing, leaving the start to the
// window.
enum class Outcome { kWindow, kHelp, kVersion, kNoDisplay, kUsageError };

TEST(AnswerOnTerminal, AnswersHelpAndVersionAnywhereAndRefusesToStartWithoutADisplay) {
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    Outcome outcome;
    // Only the usage-error cases set this.
    std::string error = {};  // the usage error's first line
  } cases[] = {
      {{"--help"}, {}, Outcome::kHelp},
      {{"-h"}, {{"DISPLAY", ":0"}}, Outcome::kHelp},
      {{"--port", "/dev/parport1", "--help"}, {}, Outcome::kHelp},
      {{"--version"}, {}, Outcome::kVersion},
      {{"-style", "fusion", "--version"}, {{"DISPLAY", ":0"}}, Outcome::kVersion},
      {{}, {}, Outcome::kNoDisplay},
      {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, Outcome::kNoDisplay},  // set but empty
      {{"--", "--help"}, {}, Outcome::kUsageError, "unexpected argument '--help'"},  // after "--" no option
      {{}, {{"DISPLAY", ":0"}}, Outcome::kWindow},
      {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, Outcome::kWindow},
      {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, Outcome::kWindow},
      {{"-platform", "offscreen"}, {}, Outcome::kWindow},
      {{"--port", "/dev/parport1"}, {{"DISPLAY", ":1"}}, Outcome::kWindow},  // left to the window
      {{"--port=/dev/parport1", "-style", "fusion", "--reverse"}, {{"DISPLAY", ":1"}}, Outcome::kWindow},
      {{"-stylesheet=a.qss", "--platform", "xcb"}, {}, Outcome::kWindow},
      // Mistakes are told, display or not, before any window.
      {{"--prot", "/dev/parport1"}, {{"DISPLAY", ":0"}}, Outcome::kUsageError, "unknown option '--prot'"},
      {{"-x"}, {}, Outcome::kUsageError, "unknown option '-x'"},
      {{"data.zip"}, {{"DISPLAY", ":0"}}, Outcome::kUsageError, "unexpected argument 'data.zip'"},
      {{"--", "x"}, {{"DISPLAY", ":0"}}, Outcome::kUsageError, "unexpected argument 'x'"},
      {{"-style", "fusion", "--colour"}, {{"DISPLAY", ":0"}}, Outcome::kUsageError, "unknown option '--colour'"},
  };
  for (const auto& c : cases) {
    std::string trace;
    // The arguments and environment are joined into the trace so that a failure shows which case
    // it came from.
    for (const std::string& arg : c.args) trace += arg + ' ';
    for (const auto& [name, value] : c.environment) trace += name + '=' + value + ' ';
    SCOPED_TRACE(trace);
    // Unlisted variables read as nullptr, so an unset variable differs from one set to an empty
    // string, as in the DISPLAY "" case.
    const auto environment = [&c](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    std::ostringstream out;
    std::ostringstream err;
    // The statuses checked below are: none for a window, 0 for help or version, 1 for no display
    // and 2 for a usage error.
    const std::optional<int> status = AnswerOnTerminal(c.args, environment, out, err);
    switch (c.outcome) {
      case Outcome::kWindow:
        EXPECT_EQ(status, std::nullopt);
        EXPECT_EQ(out.str() + err.str(), "");
        break;
      case Outcome::kHelp:
        EXPECT_EQ(status, 0);
        // rfind with position 0 returning 0 is a starts-with test.
        EXPECT_EQ(out.str().rfind("usage: lcdtest", 0), 0u) << out.str();
        EXPECT_NE(out.str().find("--version"), std::string::npos);
        EXPECT_EQ(err.str(), "");
        break;
      case Outcome::kVersion:
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out.str().rfind("lcdtest ", 0), 0u) << out.str();
        // The first newline being the last character means exactly one line, ended by a newline.
        EXPECT_EQ(out.str().find('\n'), out.str().size() - 1);  // one line
        EXPECT_EQ(err.str(), "");
        break;
      case Outcome::kNoDisplay:
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str().rfind("lcdtest: ", 0), 0u) << err.str();
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1);  // one line
        break;
      case Outcome::kUsageError:
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out.str(), "");
        // The whole error output is compared, so no other line may precede or follow these two.
        EXPECT_EQ(err.str(), "lcdtest: " + c.error + "\nTry 'lcdtest --help'.\n");
        break;
    }
  }
}

}  // namespace
}  // namespace app

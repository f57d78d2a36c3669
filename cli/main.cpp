// lcdtool: the command-line companion for writing and checking test scripts and module libraries.
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#include "archive/case_tables.h"
#include "cli/commands.h"
#include "cli/terminal.h"

namespace {

// The top-level help only; the text a command prints for its own --help lives with that command,
// so a new option needs a line both there and, where it changes the summary, here.
constexpr const char* kUsage =
    "usage: lcdtool COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  trace [--base HEX] FILE|-            play a script against a recording port, print every access\n"
    "  trace [--base HEX] --module CAT\\MOD [--clear]\n"
    "                                       the same for a module's script in ./data.zip\n"
    "  play [--port DEVICE] FILE|-  |  play [--port DEVICE] --module CAT\\MOD [--clear]\n"
    "                                       play a script on the real parallel port\n"
    "  port [--port DEVICE]                 find and probe the parallel port (DEVICE: /dev/parportN)\n"
    "  list ARCHIVE [MASK]                  list the entries of an archive\n"
    "  extract ARCHIVE NAME                 write one entry's content to standard output\n"
    "  catalogue [ARCHIVE]                  print the module catalogue (default ./data.zip)\n"
    "  show [OPTIONS] FILE|-  |  show [OPTIONS] --module CAT\\MOD [--clear]\n"
    "                                       play a script into a virtual display, print the glass\n"
    "  check [--jobs N] [--robust] [ARCHIVE]\n"
    "                                       check every module of a library (default ./data.zip)\n"
    "  diagnose [OPTIONS] FILE|-  |  diagnose [OPTIONS] --module CAT\\MOD [--clear]\n"
    "                                       what the glass shows under each wiring, start or contrast fault\n"
    "\n"
    "Run 'lcdtool COMMAND --help' for a command's options.\n";

// Links a command word to its runner, which gets the arguments after the word and returns the
// command's exit status.
struct Command {
  const char* name;
  int (*run)(const cli::Args&);
};

// Searched in order with an exact, case-sensitive strcmp, so the first match wins and names must
// stay unique; a new command needs an entry here and a line in kUsage.
constexpr Command kCommands[] = {
    {"trace", cli::RunTrace},     {"play", cli::RunPlay},       {"port", cli::RunPort},
    {"list", cli::RunList},       {"extract", cli::RunExtract}, {"catalogue", cli::RunCatalogue},
    {"show", cli::RunShow},       {"check", cli::RunCheck},     {"diagnose", cli::RunDiagnose},
};

}  // namespace

// Exit status: 2 for a missing or unknown command or a usage problem, 1 for any other exception or
// undelivered output, else the command's own status.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("lcdtool: missing command\nTry 'lcdtool --help'.\n", stderr);
    return 2;
  }
  // Only recognised as the first argument: in "lcdtool show --help" the --help reaches the show
  // command instead.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    // Help goes through StatusAfterOutput too, so a write to a full disk or closed pipe exits 1
    // rather than 0.
    return cli::StatusAfterOutput(0);
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fputs("lcdtool " LCDTEST_VERSION "\n", stdout);
    return cli::StatusAfterOutput(0);
  }
  // Name matching follows the user's locale; its tables are built once, before any archive is read.
  (void)archive::BuildCaseTables();
  for (const Command& command : kCommands) {
    if (std::strcmp(argv[1], command.name) == 0) {
      // For "lcdtool list a.zip *.ini" this holds {"a.zip", "*.ini"}.
      cli::Args args(argv + 2, argv + argc);
      try {
        return cli::StatusAfterOutput(command.run(args));
      } catch (const cli::UsageProblem& e) {
        return cli::UsageError(command.name, e.what());
      } catch (const std::exception& e) {
        // ReportError flushes standard output before writing "lcdtool: MESSAGE" to standard error.
        cli::ReportError(e);
        return 1;
      }
    }
  }
  // Reached only when no entry of kCommands matched argv[1].
  std::cerr << "lcdtool: unknown command '" << argv[1] << "'\nTry 'lcdtool --help'.\n";
  return 2;
}

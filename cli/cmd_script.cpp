// lcdtool trace and play: a script from a file or a module, on the recording port or the real one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/port_access.h"
#include "cli/terminal.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/recording_port.h"
#include "lcdtest/script_number.h"
#include "lcdtest/script_player.h"
#include "library/module_library.h"

namespace cli {
namespace {

// Runs a test script for 'lcdtool trace' and 'lcdtool play', which share argument parsing and
// script loading. ParseScriptArgs fills ScriptArgs, with --base taken only by trace and the port
// options only by play. ReadScript then takes the module's script, or reads a file or standard
// input up to the first zero byte. Trace plays into TracePort, a recording port that prints its
// accesses in batches and once more at the end. Play first builds a PortCheck and plays only when
// it reports no problem.
constexpr const char* kTraceUsage =
    "usage: lcdtool trace [--base HEX] FILE|-\n"
    "       lcdtool trace [--base HEX] --module CATEGORY\\MODULE [--clear]\n"
    "\n"
    "Plays a test script against a recording port and prints every port access in order:\n"
    "'out AAAA VV' for a write, 'in AAAA' for a read (hexadecimal address and value).\n"
    "\n"
    "  --base HEX       base address of the port (default 378)\n"
    "  --module CAT\\MOD take the module's Data.ini from ./data.zip\n"
    "  --clear          with --module: the module's Cls.ini, the script of the window's clear\n"
    "                   button, instead\n"
    "  FILE             the script file, '-' for standard input; read up to its first zero\n"
    "                   byte, where a script ends, and at most 1 MiB before it\n"
    "\n"
    "On a script error the accesses made so far are printed, then the error; the exit status is 1.\n";

constexpr const char* kPlayUsage =
    "usage: lcdtool play [--port DEVICE] FILE|-\n"
    "       lcdtool play [--port DEVICE] --module CATEGORY\\MODULE [--clear]\n"
    "\n"
    "Plays a test script on the parallel port found as the window finds it (see 'lcdtool port').\n"
    "Refuses when there is no port, no access to it, or the port does not answer the probe.\n"
    "\n"
    "  --module CAT\\MOD take the module's Data.ini from ./data.zip\n"
    "  --clear          with --module: the module's Cls.ini, the script of the window's clear\n"
    "                   button, instead\n"
    "  FILE             the script file, '-' for standard input\n"
    "  --port DEVICE    the port's ppdev device, e.g. /dev/parport1 (default: the first port)\n"
    "  --proc DIR, --dev DIR\n"
    "                   where procfs and the devices are (default /proc and /dev; for testing)\n";

// base is used only by trace and system only by play; file and module are exclusive, which
// ParseScriptArgs enforces.
struct ScriptArgs {
  std::optional<std::string> file;
  std::optional<std::string> module;
  bool clear = false;
  int32_t base = 0x378;
  lcdtest::SystemPortOptions system;
};

// Hexadecimal 0 to FFFF, with an optional "0x" in front or "h" behind.
std::optional<int32_t> ParseBase(std::string text) {
  // Example: '0x378h' becomes '378'. The size check leaves a bare '0x' intact rather than emptying
  // it, and the length check below allows at most four digits.
  if (text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0)) text.erase(0, 2);
  if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
  if (text.empty() || text.size() > 4) return std::nullopt;
  int32_t value = 0;
  if (!lcdtest::TryParseScriptNumber(text, value)) return std::nullopt;
  return value;
}

// Parses the arguments; returns an exit status when the command should stop at once.
std::optional<int> ParseScriptArgs(const Args& args, bool trace, ScriptArgs& out) {
  const char* usage = trace ? kTraceUsage : kPlayUsage;
  // Shadows cli::UsageError so each message names the command.
  const auto UsageError = [trace](const std::string& message) {
    return cli::UsageError(trace ? "trace" : "play", message);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Taken before any ++i, so it tells whether a value follows the option.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (arg == "--clear") {
      out.clear = true;
    } else if (arg == "--module") {
      if (!hasValue) return UsageError("--module needs CATEGORY\\MODULE");
      out.module = args[++i];
    } else if (trace && arg == "--base") {
      if (!hasValue) return UsageError("--base needs a hexadecimal address");
      const std::optional<int32_t> base = ParseBase(args[++i]);
      if (!base) return UsageError("'" + args[i] + "' is not a port address (hexadecimal, 0 to FFFF)");
      out.base = *base;
    } else if (const PortOption option = trace ? PortOption::kNone : ParsePortOption(args, i, out.system);
               option != PortOption::kNone) {
      if (option != PortOption::kTaken) return UsageError(PortOptionError(option, args[i]));
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else if (out.file) {
      return UsageError("only one script can be given");
    } else {
      out.file = arg;
    }
  }
  // Exactly one source is allowed: both or neither is an error.
  if (out.file.has_value() == out.module.has_value()) return UsageError("give either FILE or --module");
  if (out.clear && !out.module) return UsageError("--clear goes with --module");
  return std::nullopt;
}

// Reads a script from fd up to its first zero byte, where every script ends, and at most
// library::kMaxScriptBytes: /dev/zero is an empty script, an endless stream an error.
std::vector<uint8_t> ReadScriptFrom(int fd, const std::string& shownName) {
  std::vector<uint8_t> script;
  // The 64 KiB piece is reused for every read; only the bytes before a zero are kept.
  std::vector<uint8_t> piece(65536);
  for (;;) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    // A read interrupted by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw CommandError("cannot read " + shownName + ": " + std::strerror(errno));
    if (got == 0) return script;
    const auto end = piece.begin() + got;
    const auto zero = std::find(piece.begin(), end, uint8_t{0});
    // Only the bytes before the zero count, and the check runs before the insert, so script never
    // holds more than the limit. Example with a limit of 1048576: 1048000 bytes kept plus a piece
    // with 600 bytes before its zero makes 1048600, which is over the limit.
    if (script.size() + static_cast<size_t>(zero - piece.begin()) > library::kMaxScriptBytes) {
      throw CommandError(shownName + " is too large for a script: more than " +
                         std::to_string(library::kMaxScriptBytes >> 20) + " MiB before its end");
    }
    script.insert(script.end(), piece.begin(), zero);
    // Input after the first zero is left unread.
    if (zero != end) return script;
  }
}

}  // namespace

// '-' reads standard input, which is not closed. Any other name is opened read-only and closed by
// Closer on every path, throws included.
std::vector<uint8_t> ReadScriptFile(const std::string& file) {
  if (file == "-") return ReadScriptFrom(STDIN_FILENO, "standard input");
  const std::string shownName = "'" + file + "'";
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw CommandError("cannot open " + shownName + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // A folder can be opened for reading but is refused here; if fstat fails, the read itself
  // decides.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    throw CommandError("cannot read " + shownName + ": it is a folder, not a script");
  }
  return ReadScriptFrom(fd, shownName);
}

namespace {

// --module wins; ParseScriptArgs has made sure only one source is given.
std::vector<uint8_t> ReadScript(const ScriptArgs& args) {
  if (args.module) return LoadModuleScript(*args.module, args.clear);
  return ReadScriptFile(*args.file);
}

// The recording port, printing its accesses in batches as they come, so a long pause neither
// piles up in memory nor costs a system call per line.
class TracePort : public lcdtest::RecordingPort {
 public:
  // Each access is recorded first, then the batch is printed once it reaches kBatch events, so
  // memory stays bounded during long scripts.
  void Out32(uint16_t port, uint8_t value) override {
    RecordingPort::Out32(port, value);
    if (Events().size() >= kBatch) Flush();
  }
  uint8_t Inp32(uint16_t port) override {
    const uint8_t value = RecordingPort::Inp32(port);
    if (Events().size() >= kBatch) Flush();
    return value;
  }

  // Raises OutputError when the lines cannot be written, which stops the script.
  void Flush() {
    // text_ is a member so its capacity is reused from batch to batch; the events are cleared
    // before the write.
    text_.clear();
    for (const lcdtest::PortEvent& event : Events()) lcdtest::AppendEventLine(event, text_);
    ClearEvents();
    WriteOut(text_);
  }

 private:
  static constexpr size_t kBatch = 16384;
  std::string text_;
};

}  // namespace

int RunTrace(const Args& args) {
  ScriptArgs options;
  if (const std::optional<int> status = ParseScriptArgs(args, true, options)) return *status;
  const std::vector<uint8_t> script = ReadScript(options);

  TracePort port;
  lcdtest::PortWriter writer(port);
  // Set before playing, so every recorded address uses this base.
  writer.BaseAddress = options.base;
  try {
    lcdtest::PlayTestScript(script, writer);
  } catch (const OutputError&) {
    throw;
  } catch (...) {
    port.Flush();  // the accesses made before the error, then the error itself
    FinishOutput();
    throw;
  }
  // Prints the last, partial batch.
  port.Flush();
  FinishOutput();
  return 0;
}

int RunPlay(const Args& args) {
  ScriptArgs options;
  if (const std::optional<int> status = ParseScriptArgs(args, false, options)) return *status;
  const std::vector<uint8_t> script = ReadScript(options);

  // PortCheck finds, opens and probes the port. A non-empty problem refuses the play with exit
  // status 1 before the script reaches the port.
  PortCheck check(std::move(options.system));
  if (const std::string problem = check.Problem(); !problem.empty()) {
    PrintSystemError(problem);
    return 1;
  }
  // Plays on the session the check opened and probed.
  check.Session().Play(script);
  return 0;
}

}  // namespace cli

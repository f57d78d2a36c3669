// lcdtool port: finds and probes the parallel port as the window does at start-up.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/port_access.h"
#include "cli/terminal.h"
#include "lcdtest/port_writer.h"

namespace cli {
namespace {

// Finds and probes the parallel port for 'lcdtool port', and lends its option parsing and checking
// to other commands. ParsePortOption fills SystemPortOptions one argument at a time. PortCheck
// then builds the platform and a session that opens the system port at the base it finds, and
// starts that session on construction. Device and Problem only read the session's state
// afterwards: the backend's name picks the device path, and the status plus an access inspection
// pick the advice text. RunPortOn prints the address, backend and probe result, then any problem,
// exiting 1 when there is one.
constexpr const char* kPortUsage =
    "usage: lcdtool port [--port DEVICE]\n"
    "\n"
    "Finds the base address of the first parallel port and probes it as the window does at\n"
    "start-up (writes 37h to the data register and reads it back). Prints the address, the way\n"
    "the port is reached (ppdev: /dev/parportN, for the 'lp' group; raw: /dev/port, for root when\n"
    "there is no ppdev device; none) and whether the probe passed. When the port cannot be used it\n"
    "says why and what to do. A port another program holds is waited for one second, then\n"
    "reported busy. The exit status is 1 when there is no usable port.\n"
    "\n"
    "  --port DEVICE    the port's ppdev device, e.g. /dev/parport1 (default: the first port)\n"
    "  --proc DIR, --dev DIR\n"
    "                   where procfs and the devices are (default /proc and /dev; for testing)\n";

// Whole seconds print as seconds and anything else as milliseconds: 1000 gives '1 s', 1500 gives
// '1500 ms'.
std::string Duration(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

// One sentence: what is wrong and the command that mends it.
std::string AdviceText(lcdtest::PortAdvice advice, const lcdtest::PortAccess& access, const std::string& where,
                       std::chrono::milliseconds claimTimeout) {
  // An empty group or user falls back to 'lp' or the placeholder USER, so the printed command
  // still reads whole.
  const std::string group = access.group.empty() ? "lp" : access.group;
  const std::string user = access.user.empty() ? "USER" : access.user;
  switch (advice) {
    case lcdtest::PortAdvice::kLoadPpdev:
      return access.device + " does not exist: load the ppdev module with 'sudo modprobe ppdev' (add ppdev to "
             "/etc/modules to have it at every start)";
    case lcdtest::PortAdvice::kJoinGroup:
      return user + " is not in the group '" + group + "' that may use " + access.device + ": run 'sudo usermod -aG " +
             group + " " + user + "', then log in again";
    case lcdtest::PortAdvice::kLogInAgain:
      return user + " is in the group '" + group + "' of " + access.device +
             ", but this login session is not yet: log out and in again";
    case lcdtest::PortAdvice::kFreePort:
      return where + " is held by another program (a printer job, an LCD daemon); waited " + Duration(claimTimeout) +
             " for it: close that program and try again";
    case lcdtest::PortAdvice::kCheckPort:
      return where + " does not keep what is written to its data register: check the port's mode in the BIOS "
             "setup (SPP or PS/2) and that nothing drives the data lines";
    // These two get the general advice after the switch.
    case lcdtest::PortAdvice::kUseDevice:
    case lcdtest::PortAdvice::kNone:
      break;
  }
  return "use " + access.device + " (the ppdev module, group '" + group +
         "'), or run as root when there is no ppdev device (/dev/port)";
}

}  // namespace

// Returns kNone when args[i] is none of --proc, --dev and --port, and kMissingValue when no value
// follows; otherwise it advances i onto the value. Only --port values are checked: one with no
// kernel port name returns kBadDevice, though it has already been stored.
PortOption ParsePortOption(const Args& args, size_t& i, lcdtest::SystemPortOptions& options) {
  std::string* target = nullptr;
  if (args[i] == "--proc") target = &options.procRoot;
  if (args[i] == "--dev") target = &options.devDir;
  if (args[i] == "--port") target = &options.device;
  if (!target) return PortOption::kNone;
  if (i + 1 >= args.size()) return PortOption::kMissingValue;
  *target = args[++i];
  // Comparing the pointer tells which option was taken.
  if (target == &options.device && lcdtest::KernelPortName(options.device).empty()) return PortOption::kBadDevice;
  return PortOption::kTaken;
}

// The caller passes args[i] after ParsePortOption has run. For kMissingValue, arg is the option
// itself; for kBadDevice, it is the rejected value.
std::string PortOptionError(PortOption option, const std::string& arg) {
  switch (option) {
    case PortOption::kMissingValue:
      return arg == "--port" ? "--port needs a device such as /dev/parport0" : arg + " needs a directory";
    case PortOption::kBadDevice:
      return "'" + arg + "' is no parallel port device (/dev/parportN)";
    default:
      return "unknown argument '" + arg + "'";
  }
}

// platform_ and the opener read options_, the moved-into member, not the parameter; without --port
// the kernel name defaults to parport0. The lambda captures this, so the session opens ports with
// this object's options. Start runs here, so callers always get a started session.
PortCheck::PortCheck(lcdtest::SystemPortOptions options)
    : options_(std::move(options)),
      platform_(options_.procRoot, options_.device.empty() ? "parport0" : lcdtest::KernelPortName(options_.device)),
      session_(platform_, [this](int32_t base) { return lcdtest::OpenSystemPort(base, options_); }) {
  session_.Start();
}

// Only the ppdev and raw backends have a device to show. Any other backend gives an empty string,
// which RunPortOn prints without a parenthesis.
std::string PortCheck::Device() const {
  const std::string_view backend = session_.Writer().Io().Name();
  if (backend == "ppdev") return lcdtest::ParportDevicePath(session_.Base(), options_);
  if (backend == "raw") return options_.devDir + "/port";
  return {};
}

// Empty when the port is ready. Without a port, the message names the requested kernel port if one
// was given. Otherwise the access of the ppdev path at the session's base is inspected and
// ChooseAdvice picks the advice; only kNoAccess gets the 'no access to' prefix.
std::string PortCheck::Problem() const {
  const lcdtest::PortStatus status = session_.Status();
  if (status == lcdtest::PortStatus::kReady) return {};
  if (status == lcdtest::PortStatus::kNoPort) {
    if (options_.device.empty()) return "no parallel port found";
    return "no parallel port " + lcdtest::KernelPortName(options_.device) + " known to the kernel";
  }
  const std::string where = "the parallel port at " + lcdtest::PortAddressText(session_.Base());
  const lcdtest::PortAccess access = options_.inspectAccess(lcdtest::ParportDevicePath(session_.Base(), options_));
  const std::string advice =
      AdviceText(lcdtest::ChooseAdvice(status, access), access, where, options_.claimTimeout);
  return status == lcdtest::PortStatus::kNoAccess ? "no access to " + where + ": " + advice : advice;
}

// Uses default options; RunPortOn takes options so other roots can be given.
int RunPort(const Args& args) { return RunPortOn(args, {}); }

int RunPortOn(const Args& args, lcdtest::SystemPortOptions options) {
  // --help is honoured only until the first argument that fails, since every argument, positional
  // ones included, is either a port option or an error.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kPortUsage, stdout);
      return 0;
    }
    const PortOption option = ParsePortOption(args, i, options);
    if (option == PortOption::kTaken) continue;
    return UsageError("port", PortOptionError(option, args[i]));
  }

  const PortCheck check(std::move(options));
  const lcdtest::PortSession& session = check.Session();
  std::printf("address: %s\n", lcdtest::PortAddressText(session.Base()).c_str());
  // The backend, device and probe lines are printed only when a port was found.
  if (session.Status() != lcdtest::PortStatus::kNoPort) {
    const std::string_view backend = session.Writer().Io().Name();
    const std::string device = check.Device();
    std::printf("backend: %.*s", static_cast<int>(backend.size()), backend.data());
    // The format is chosen at run time; the plain newline format ignores the device argument.
    std::printf(device.empty() ? "\n" : " (%s)\n", device.c_str());
    std::printf("probe: %s\n", session.Status() == lcdtest::PortStatus::kReady ? "passed" : "failed");
  }
  // The exit status follows Problem: empty gives 0, anything else is printed and gives 1.
  const std::string problem = check.Problem();
  if (problem.empty()) return 0;
  PrintSystemError(problem);
  return 1;
}

}  // namespace cli

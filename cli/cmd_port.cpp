// lcdtool port: finds and probes the parallel port as the window does at start-up.
#include <cstdio>
#include <iostream>

#include "cli/commands.h"
#include "cli/port_access.h"
#include "lcdtest/linux_port_platform.h"
#include "lcdtest/port_platform.h"
#include "lcdtest/port_writer.h"

namespace cli {
namespace {

constexpr const char* kPortUsage =
    "usage: lcdtool port [--proc DIR] [--dev DIR]\n"
    "\n"
    "Finds the base address of the first parallel port and probes it as the window does at\n"
    "start-up (writes 37h to the data register and reads it back). Prints the address, the way\n"
    "the port is reached (ppdev: /dev/parportN, for the 'lp' group; raw: /dev/port, for root;\n"
    "none) and whether the probe passed. The exit status is 1 when there is no usable port.\n"
    "\n"
    "  --proc DIR, --dev DIR\n"
    "                   where procfs and the devices are (default /proc and /dev; for testing)\n";

}  // namespace

PortOption ParsePortOption(const Args& args, size_t& i, lcdtest::SystemPortOptions& options) {
  std::string* target = nullptr;
  if (args[i] == "--proc") target = &options.procRoot;
  if (args[i] == "--dev") target = &options.devDir;
  if (!target) return PortOption::kNone;
  if (i + 1 >= args.size()) return PortOption::kMissingValue;
  *target = args[++i];
  return PortOption::kTaken;
}

PortCheck CheckPort(const lcdtest::SystemPortOptions& options) {
  PortCheck check;
  lcdtest::LinuxPortPlatform platform(options.procRoot);
  check.base = lcdtest::FindPortBase(platform);
  if (check.base == 0) return check;  // ports 0 and 2 are not ours to touch
  check.io = lcdtest::OpenSystemPort(check.base, options);
  const std::string_view backend = check.io->Name();
  if (backend == "ppdev") check.device = lcdtest::ParportDevicePath(check.base, options);
  if (backend == "raw") check.device = options.devDir + "/port";
  lcdtest::PortWriter writer(*check.io);
  writer.BaseAddress = check.base;
  check.probed = writer.ProbePort(check.base);
  return check;
}

std::string PortProblem(const PortCheck& check) {
  if (check.base == 0) return "no parallel port found";
  const std::string where = "the parallel port at " + lcdtest::PortAddressText(check.base);
  if (check.io->Name() == "none") {
    return "no access to " + where + ": /dev/parportN needs the 'lp' group, /dev/port needs root";
  }
  if (!check.probed) return where + " does not keep what is written to it (or another program holds it)";
  return {};
}

int RunPort(const Args& args) {
  lcdtest::SystemPortOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kPortUsage, stdout);
      return 0;
    }
    const PortOption option = ParsePortOption(args, i, options);
    if (option == PortOption::kTaken) continue;
    std::cerr << "lcdtool: "
              << (option == PortOption::kMissingValue ? args[i] + " needs a directory" : "unknown argument '" + args[i] + "'")
              << "\n"
              << kPortUsage;
    return 2;
  }

  const PortCheck check = CheckPort(options);
  std::printf("address: %s\n", lcdtest::PortAddressText(check.base).c_str());
  if (check.io) {
    std::printf("backend: %.*s", static_cast<int>(check.io->Name().size()), check.io->Name().data());
    std::printf(check.device.empty() ? "\n" : " (%s)\n", check.device.c_str());
    std::printf("probe: %s\n", check.probed ? "passed" : "failed");
  }
  const std::string problem = PortProblem(check);
  if (problem.empty()) return 0;
  PrintError(problem);
  return 1;
}

}  // namespace cli

// Backend selection for the real port.
#include "lcdtest/system_port.h"

#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>  // before linux/ppdev.h, whose request numbers use its _IO macros
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include <linux/ppdev.h>

#include "lcdtest/null_port.h"
#include "lcdtest/parport_proc.h"
#include "lcdtest/raw_port.h"

namespace lcdtest {
namespace {

// parportN directories under procfs, in the order of N.
std::vector<std::pair<int, std::string>> KernelPorts(const std::filesystem::path& procRoot) {
  std::vector<std::pair<int, std::string>> ports;
  std::error_code error;
  // With the error_code overload a missing directory yields no entries instead of throwing, and
  // the caller falls back to parport0.
  for (const auto& entry : std::filesystem::directory_iterator(procRoot / "sys" / "dev" / "parport", error)) {
    const std::string name = entry.path().filename().string();
    // Only "parport" followed by one to five digits is kept, so std::stoi cannot go out of int
    // range: "parport12" gives 12, "parport" and "parportx" are skipped.
    if (name.size() <= 7 || name.compare(0, 7, "parport") != 0) continue;
    if (!std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (name.size() > 12) continue;
    ports.emplace_back(std::stoi(name.substr(7)), name);
  }
  // Pairs sort by number first, so parport2 comes before parport10, which plain name order would
  // reverse.
  std::sort(ports.begin(), ports.end());
  return ports;
}

}  // namespace

PortAccess InspectPortAccess(const std::string& device) {
  PortAccess access;
  access.device = device;
  struct stat info {};
  access.deviceExists = ::stat(device.c_str(), &info) == 0;
  access.deviceUsable = access.deviceExists && ::access(device.c_str(), R_OK | W_OK) == 0;
  const passwd* user = ::getpwuid(::getuid());
  if (user != nullptr) access.user = user->pw_name;
  if (!access.deviceExists) return access;
  // The user counts as in the group when it is the user's primary group or the group lists the
  // user's name among its members.
  if (const group* owner = ::getgrgid(info.st_gid)) {
    access.group = owner->gr_name;
    access.userInGroup = user != nullptr && user->pw_gid == info.st_gid;
    for (char** member = owner->gr_mem; !access.userInGroup && member && *member; ++member) {
      access.userInGroup = access.user == *member;
    }
  }
  return access;
}

std::string ParportDevicePath(int32_t base, const SystemPortOptions& options) {
  if (!options.device.empty()) return options.device;
  const std::filesystem::path dev(options.devDir);
  for (const auto& [number, name] : KernelPorts(options.procRoot)) {
    const std::optional<uint32_t> portBase = ReadParportBase(options.procRoot, name);
    // Only the low 16 bits of both are compared, so a base of 0x10378 would also match a port at
    // 0x378.
    if (portBase && static_cast<uint16_t>(*portBase) == static_cast<uint16_t>(base)) return (dev / name).string();
  }
  return (dev / "parport0").string();
}

std::unique_ptr<PortIo> OpenSystemPort(int32_t baseAddress) { return OpenSystemPort(baseAddress, {}); }

std::unique_ptr<PortIo> OpenSystemPort(int32_t baseAddress, const SystemPortOptions& options) {
  if (options.openPpdev) {
    const std::string path = ParportDevicePath(baseAddress, options);
    if (auto device = options.openPpdev(path)) {
      int modes = 0;
      // PPGETMODES needs no claim, so it tests that a kernel port stands behind the device without
      // taking it from anyone.
      if (device->Ioctl(PPGETMODES, &modes) == 0) {
        // The reopen copies the opener and the path, so the port can open its device again after a
        // given-up claim has closed it.
        auto reopen = [open = options.openPpdev, path] { return open(path); };
        return std::make_unique<PpdevPort>(std::move(device), static_cast<uint16_t>(baseAddress), std::move(reopen),
                                           options.claimTimeout);
      }
      // Opens, but no kernel port is behind it (or it is no ppdev device): nothing arbitrates.
    } else {
      std::error_code error;
      // A failing existence check sets error instead of throwing and counts as absent, so the code
      // goes on to /dev/port.
      if (std::filesystem::exists(path, error)) return std::make_unique<NullPort>();
    }
  }
  // Reached when no opener is set, when the device opened but answered no modes, or when no ppdev
  // device exists at the path.
  if (auto raw = RawPort::Open((std::filesystem::path(options.devDir) / "port").string())) return raw;
  return std::make_unique<NullPort>();
}

}  // namespace lcdtest

// Backend selection for the real port.
#include "lcdtest/system_port.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "lcdtest/null_port.h"
#include "lcdtest/parport_proc.h"
#include "lcdtest/raw_port.h"

namespace lcdtest {
namespace {

// parportN directories under procfs, in the order of N.
std::vector<std::pair<int, std::string>> KernelPorts(const std::filesystem::path& procRoot) {
  std::vector<std::pair<int, std::string>> ports;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(procRoot / "sys" / "dev" / "parport", error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= 7 || name.compare(0, 7, "parport") != 0) continue;
    if (!std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (name.size() > 12) continue;
    ports.emplace_back(std::stoi(name.substr(7)), name);
  }
  std::sort(ports.begin(), ports.end());
  return ports;
}

}  // namespace

std::string ParportDevicePath(int32_t base, const SystemPortOptions& options) {
  const std::filesystem::path dev(options.devDir);
  for (const auto& [number, name] : KernelPorts(options.procRoot)) {
    const std::optional<uint32_t> portBase = ReadParportBase(options.procRoot, name);
    if (portBase && static_cast<uint16_t>(*portBase) == static_cast<uint16_t>(base)) return (dev / name).string();
  }
  return (dev / "parport0").string();
}

std::unique_ptr<PortIo> OpenSystemPort(int32_t baseAddress) { return OpenSystemPort(baseAddress, {}); }

std::unique_ptr<PortIo> OpenSystemPort(int32_t baseAddress, const SystemPortOptions& options) {
  if (options.openPpdev) {
    if (auto device = options.openPpdev(ParportDevicePath(baseAddress, options))) {
      auto port = std::make_unique<PpdevPort>(std::move(device), static_cast<uint16_t>(baseAddress));
      if (port->Claim()) {
        port->Release();
        return port;
      }
    }
  }
  if (auto raw = RawPort::Open((std::filesystem::path(options.devDir) / "port").string())) return raw;
  return std::make_unique<NullPort>();
}

}  // namespace lcdtest

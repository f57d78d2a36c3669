// One use of the real parallel port by a front-end: find its base, open the backend, probe, and
// play scripts on it (the player claims the port around each run and releases it afterwards).
// The window's start-up and lcdtool port/play go through it, so both see the port the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "lcdtest/port_io.h"
#include "lcdtest/port_platform.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/system_port.h"

namespace lcdtest {

enum class PortStatus {
  kNotStarted,
  kNoPort,    // no base address found
  kNoAccess,  // neither ppdev nor /dev/port can be used
  kBusy,      // the claim was refused or given up: another program holds the port
  kNoAnswer,  // the data register did not keep the probe's byte
  kReady,
};

class PortSession {
 public:
  // Opens the port at the base address found; not called for base 0.
  using Opener = std::function<std::unique_ptr<PortIo>(int32_t base)>;

  PortSession(PortPlatform& platform, Opener open);

  // Finds the base address (FindPortBase, which may raise RegistryError and then leaves the base
  // at 0), opens the port and probes it. A trial claim before the probe tells a port held by
  // another program from one that does not keep the byte; it makes no port access.
  PortStatus Start();

  [[nodiscard]] PortStatus Status() const { return status_; }
  [[nodiscard]] int32_t Base() const { return writer_->BaseAddress; }
  // The writer scripts are played with; until a port is opened, one on the "none" backend.
  [[nodiscard]] PortWriter& Writer() { return *writer_; }
  [[nodiscard]] const PortWriter& Writer() const { return *writer_; }

  // Plays a script on the port (see PlayTestScript).
  void Play(std::span<const uint8_t> script);

 private:
  PortPlatform& platform_;
  Opener open_;
  std::unique_ptr<PortIo> io_;
  std::unique_ptr<PortWriter> writer_;
  PortStatus status_ = PortStatus::kNotStarted;
};

// The one thing the user should do about a port that cannot be used.
enum class PortAdvice {
  kNone,
  kLoadPpdev,    // no device: sudo modprobe ppdev
  kJoinGroup,    // the user is not in the device's group: sudo usermod -aG GROUP USER, log in again
  kLogInAgain,   // in the group, but not in this login session yet
  kFreePort,     // another program holds the port
  kCheckPort,    // the port answers, but does not keep what is written (mode, hardware)
  kUseDevice,    // none of the above: say how the port is reached
};

[[nodiscard]] PortAdvice ChooseAdvice(PortStatus status, const PortAccess& access);

// The device the --port option names as a port of the kernel: "parport1" for /dev/parport1 (a
// symbolic link is followed); empty when the name is no parportN.
[[nodiscard]] std::string KernelPortName(const std::string& device);

}  // namespace lcdtest

// The port session: start-up checks, script runs, and a look at the port's device for advice.
#include "lcdtest/port_session.h"

#include <algorithm>
#include <filesystem>

#include "lcdtest/null_port.h"
#include "lcdtest/script_player.h"

namespace lcdtest {

// Starts on the "none" backend so Writer() and Base() work before Start; writer_ holds a reference
// to *io_, so the two are replaced together.
PortSession::PortSession(PortPlatform& platform, Opener open)
    : platform_(platform), open_(std::move(open)), io_(std::make_unique<NullPort>()),
      writer_(std::make_unique<PortWriter>(*io_)) {}

PortStatus PortSession::Start() {
  status_ = PortStatus::kNoPort;
  const int32_t base = FindPortBase(platform_);
  if (base == 0) return status_;  // ports 0 and 2 are not ours to touch
  // The writer is rebuilt on the next line because it refers to the backend just replaced.
  io_ = open_(base);
  writer_ = std::make_unique<PortWriter>(*io_);
  writer_->BaseAddress = base;
  {
    // This claim ends with the block, before ProbePort takes its own.
    const PortClaim trial(*io_);
    if (!trial.Held()) return status_ = PortStatus::kBusy;
  }
  if (writer_->ProbePort(base)) return status_ = PortStatus::kReady;
  // On the "none" backend the probe fails because the port could not be reached, not because it
  // lost the byte.
  return status_ = io_->Name() == "none" ? PortStatus::kNoAccess : PortStatus::kNoAnswer;
}

void PortSession::Play(std::span<const uint8_t> script) { PlayTestScript(script, *writer_); }

PortAdvice ChooseAdvice(PortStatus status, const PortAccess& access) {
  switch (status) {
    case PortStatus::kBusy:
      return PortAdvice::kFreePort;
    case PortStatus::kNoAnswer:
      return PortAdvice::kCheckPort;
    case PortStatus::kNoAccess:
      // No device means the module is missing; a usable device, or one with no group, only needs
      // naming; otherwise group membership picks joining or logging in again.
      if (!access.deviceExists) return PortAdvice::kLoadPpdev;
      if (access.deviceUsable || access.group.empty()) return PortAdvice::kUseDevice;
      return access.userInGroup ? PortAdvice::kLogInAgain : PortAdvice::kJoinGroup;
    default:
      return PortAdvice::kNone;
  }
}

std::string KernelPortName(const std::string& device) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::canonical(device, error);
  // An unresolvable path, such as a missing file, is used as given.
  if (error) path = device;
  const std::string name = path.filename().string();
  // "parport" plus one to five digits: "parport12" passes, "parport" and "parportx" do not.
  const bool numbered = name.size() > 7 && name.size() <= 12 && name.compare(0, 7, "parport") == 0 &&
                        std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; });
  return numbered ? name : std::string();
}

}  // namespace lcdtest

// The real parallel port for lcdtool port and play: options, the session, and what to tell the user.
#pragma once

#include <memory>
#include <string>

#include "cli/commands.h"
#include "lcdtest/linux_port_platform.h"
#include "lcdtest/port_session.h"
#include "lcdtest/system_port.h"

namespace cli {

enum class PortOption { kNone, kTaken, kMissingValue, kBadDevice };

// Takes "--port DEVICE" (a /dev/parportN) or, for tests on fake trees, "--proc DIR" or "--dev DIR"
// at args[i], moving i onto the value.
PortOption ParsePortOption(const Args& args, size_t& i, lcdtest::SystemPortOptions& options);

// The usage error for an option ParsePortOption did not take.
[[nodiscard]] std::string PortOptionError(PortOption option, const std::string& arg);

// The port as the window sees it at start-up: found, opened and probed.
class PortCheck {
 public:
  explicit PortCheck(lcdtest::SystemPortOptions options);
  PortCheck(const PortCheck&) = delete;
  PortCheck& operator=(const PortCheck&) = delete;

  [[nodiscard]] lcdtest::PortSession& Session() { return session_; }
  [[nodiscard]] const lcdtest::PortSession& Session() const { return session_; }
  // What the backend goes through, e.g. /dev/parport0; empty for none.
  [[nodiscard]] std::string Device() const;
  // Why the port cannot be used, with what to do about it; empty when it can.
  [[nodiscard]] std::string Problem() const;

 private:
  lcdtest::SystemPortOptions options_;
  lcdtest::LinuxPortPlatform platform_;
  lcdtest::PortSession session_;
};

// lcdtool port with the system options given (tests reach a fake device through openPpdev).
int RunPortOn(const Args& args, lcdtest::SystemPortOptions options);

}  // namespace cli

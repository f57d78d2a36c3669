// A parallel port as the kernel's parport, parport_pc and ppdev drivers present it to a program, for
// tests without hardware. One FakeParport is the port; each FakePpdevDevice is one open /dev/parportN
// with its own claim. What it keeps from the kernel:
//   - PPCLAIM takes a free port at once; a held one makes it sleep until the holder releases, and a
//     signal ends the sleep with EINTR while the claim stays queued: a later release hands the port
//     to the queued device even though its PPCLAIM returned. Closing the device withdraws the claim
//     (and releases the port when it had been handed over).
//   - Every claim writes the control register twice: the device's saved value, then the same with
//     bit 4 (interrupt enable) set, since the port has an IRQ. A new device's saved value is the
//     start value 0x0C with bit 4: data lines driven. A release writes nothing and saves the control
//     register (bits 4 and 5 included), which the next claim by the same device restores.
//   - PPWCONTROL writes bits 0-3 and keeps bit 4; bit 5 set also turns the data lines into inputs,
//     with a kernel log line, and clearing it does not turn them back. PPDATADIR sets or clears
//     bit 5.
//   - PPRCONTROL answers bits 0-3. Register ioctls need the claim (EINVAL otherwise), PPGETMODES does
//     not.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>  // the _IO macros linux/ppdev.h builds on
#include <unistd.h>

#include <linux/parport.h>
#include <linux/ppdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "lcdtest/ppdev_port.h"

namespace test_support {

class FakePpdevDevice;

class FakeParport {
 public:
  // The port's register contents as the pins see them.
  uint8_t Data() const { return data_; }
  uint8_t Control() const { return control_; }  // bit 4: interrupt enabled; bit 5: data lines are inputs
  // Every value written to the control register, in order (the kernel's own writes included).
  const std::vector<uint8_t>& ControlWrites() const { return controlWrites_; }
  // Lines the kernel logged for control writes with bit 5 set.
  int KernelWarnings() const { return kernelWarnings_; }
  bool Free() const {
    std::lock_guard lock(mutex_);
    return owner_ == nullptr;
  }

 private:
  friend class FakePpdevDevice;
  void WriteControl(uint8_t value) {
    control_ = value & 0x3F;  // a PS/2 port: bits 0-5 writable
    controlWrites_.push_back(control_);
  }

  mutable std::mutex mutex_;
  FakePpdevDevice* owner_ = nullptr;
  std::deque<FakePpdevDevice*> waiting_;
  uint8_t data_ = 0;
  uint8_t control_ = 0x0C;
  std::vector<uint8_t> controlWrites_;
  int kernelWarnings_ = 0;
};

class FakePpdevDevice : public lcdtest::PpdevDevice {
 public:
  explicit FakePpdevDevice(FakeParport& port) : port_(port) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  }
  ~FakePpdevDevice() override {
    {
      std::lock_guard lock(port_.mutex_);
      auto& queue = port_.waiting_;
      queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
      if (port_.owner_ == this) ReleaseLocked();
    }
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  FakePpdevDevice(const FakePpdevDevice&) = delete;
  FakePpdevDevice& operator=(const FakePpdevDevice&) = delete;

  int Ioctl(unsigned long request, void* argument) override {
    auto* byte = static_cast<unsigned char*>(argument);
    if (request == PPGETMODES) {
      *static_cast<int*>(argument) = PARPORT_MODE_PCSPP | PARPORT_MODE_TRISTATE;
      return 0;
    }
    if (request == PPCLAIM) return Claim();
    std::lock_guard lock(port_.mutex_);
    if (!claimed_) return Fail(EINVAL);  // "claim the port first"
    switch (request) {
      case PPRELEASE:
        claimed_ = false;
        ReleaseLocked();
        return 0;
      case PPWDATA:
        port_.data_ = *byte;
        return 0;
      case PPRDATA:
        // Data lines turned into inputs read what drives them: nothing here, so they float high.
        *byte = (port_.control_ & 0x20) ? 0xFF : port_.data_;
        return 0;
      case PPRSTATUS:
        *byte = 0x78;
        return 0;
      case PPRCONTROL:
        *byte = port_.control_ & 0x0F;
        return 0;
      case PPWCONTROL: {
        uint8_t value = port_.control_;
        if (*byte & 0x20) {
          ++port_.kernelWarnings_;  // "use data_reverse for this!"
          value |= 0x20;
        }
        port_.WriteControl(static_cast<uint8_t>((value & ~0x0F) | (*byte & 0x0F)));
        return 0;
      }
      case PPDATADIR: {
        const bool input = *static_cast<int*>(argument) != 0;
        port_.WriteControl(static_cast<uint8_t>(input ? (port_.control_ | 0x20) : (port_.control_ & ~0x20)));
        return 0;
      }
      default:
        return Fail(ENOTTY);
    }
  }

  bool Claimed() const { return claimed_; }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }

  int Claim() {
    {
      std::lock_guard lock(port_.mutex_);
      if (claimed_) return Fail(EINVAL);
      if (port_.owner_ == nullptr) TakeLocked();
      if (port_.owner_ == this) {  // free, or handed over after an interrupted wait
        DrainLocked();
        claimed_ = true;
        return 0;
      }
      if (std::find(port_.waiting_.begin(), port_.waiting_.end(), this) == port_.waiting_.end()) {
        port_.waiting_.push_back(this);
      }
    }
    char token;
    if (::read(wake_[0], &token, 1) != 1) return -1;  // EINTR: a signal ended the wait
    std::lock_guard lock(port_.mutex_);
    woken_ = false;
    claimed_ = true;
    return 0;
  }

  void DrainLocked() {
    char token;
    if (woken_ && ::read(wake_[0], &token, 1) == 1) woken_ = false;
  }

  void TakeLocked() {
    port_.owner_ = this;
    port_.WriteControl(savedControl_);
    port_.WriteControl(savedControl_ | kIrqEnable);
  }

  void ReleaseLocked() {
    savedControl_ = port_.control_;
    port_.owner_ = nullptr;
    if (port_.waiting_.empty()) return;
    FakePpdevDevice* next = port_.waiting_.front();
    port_.waiting_.pop_front();
    next->TakeLocked();
    next->woken_ = true;
    const char token = 1;
    (void)!::write(next->wake_[1], &token, 1);
  }

  FakeParport& port_;
  int wake_[2];
  bool claimed_ = false;
  bool woken_ = false;  // a hand-over token waits in the pipe
  static constexpr uint8_t kIrqEnable = 0x10;
  uint8_t savedControl_ = 0x0C | kIrqEnable;  // parport_pc's start value, for a device with an interrupt
};

}  // namespace test_support
